#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "deadlinesuggestion.h"
#include "gazetteservice.h"
#include "officelawyers.h"
#include "publicationstore.h"
#include "ui_publicationswindow.h"

#include <optional>

class DataModule;
class PublicationsModel;
class RecordChooser;

// "Publicações": the office's publications in the national gazette (DJEN). "Buscar agora" asks
// the program's fetch (GazetteService) for every lawyer's of the period, with progress that can
// be cancelled, and says what was received, kept and set aside and which lawyers' pages did not
// all come; the station's own fetch, at start and every few hours (a preference), is shown here
// as it runs and by what it last did, never in a box. The list is filtered by state and lawyer; the selected
// publication's text is shown as the text a reader sees (an HTML text made plain) with its case
// number and lawyers highlighted. A publication is matched to its record by the case number's
// digits; one without a record gets a new one ("Incluir registro") or is linked to one
// ("Vincular"); "Lançar prazo" asks the record's deadlines window for a new deadline counted
// from the availability date, or writes a hearing into the record.
class PublicationsWindow : public FormWindow<Ui::TFRM_Publicacoes> {
    Q_OBJECT
  public:
    // The day a publication is linked or read follows `clock`; fetches go through `gazette`.
    PublicationsWindow(const Clock& clock, GazetteService* gazette, QWidget* parent);
    void attachData(DataModule* dataModule);

    // At start: the station's own fetch's choice and what it last did shown.
    void startUp();
    // Shown with the list read again and the period a fetch asks by default.
    void open();

    void BtnBuscarPublicacoesClick();
    void BtnCancelarBuscaClick();
    void BtnImportarJSONClick();
    void BtnDescartarClick();
    void BtnIncluirRegistroClick();
    void BtnVincularClick();
    void BtnLancarPrazoClick();

    // The deadline asked for by deadlineRequested was saved: the publication keeps its number
    // and is "Prazo lançado".
    void deadlineSaved(qint64 publicationId, qint64 deadlineId);
    // The office's lawyers changed: the lawyer filter and names follow.
    void lawyersChanged();

    RecordChooser* chooser() const { return m_chooser; }

  signals:
    // "Lançar prazo": the record's deadlines window, on a new deadline filled from the publication.
    void deadlineRequested(const DeadlineDraft& draft);
    // A record made from a publication, or whose hearing was written: the register reads it again.
    void recordAdded(qint64 code);
    void recordChanged(qint64 code);
    // A matched publication double-clicked: its record shown in the register.
    void recordRequested(qint64 code);

  private:
    bool baseOpen(bool quietly = false);
    // The lawyers, the period asked by default and the list read again.
    void refresh();
    Database database() const;
    void fetchStarted(bool automatic, QDate from, QDate to);
    void fetchProgress(const GazetteProgress& progress);
    void fetchFinished(const GazetteService::Finished& finished);
    void showFetching(bool fetching);
    void readLawyers();
    void reloadList();
    QList<int> selectedRows() const;
    std::optional<int> singleRow() const;
    void showSelected();
    void showText(const PublicationStore::Detail& detail);
    void updateButtons();
    void markRead(int row);
    void linkChosen(qint64 publicationId, qint64 recordCode);
    void launchHearing(const PublicationStore::RecordMatch& record, const DeadlineSuggestion& suggestion);

    const Clock m_clock;
    GazetteService* m_gazette;
    DataModule* m_data = nullptr;
    PublicationsModel* m_model;
    RecordChooser* m_chooser;
    QList<OfficeLawyers::Stored> m_lawyers;
    std::optional<PublicationStore::Detail> m_shown;
};
