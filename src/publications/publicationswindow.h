#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "deadlinesuggestion.h"
#include "gazetteclient.h"
#include "officelawyers.h"
#include "publicationstore.h"
#include "ui_publicationswindow.h"

#include <QTimer>
#include <optional>

class DataModule;
class PublicationsModel;
class RecordChooser;

// "Publicações": the office's publications in the national gazette (DJEN). "Buscar agora"
// fetches every lawyer's for the period in the background, with progress that can be
// cancelled, and stores what came in one transaction, saying what was received, kept and set
// aside and which lawyers' pages did not all come; the station also fetches by itself at start
// and every few hours (a preference), and says what it has to say on the main window's status
// line and here, never in a box. The list is filtered by state and lawyer; the selected
// publication's text is shown as the text a reader sees (an HTML text made plain) with its case
// number and lawyers highlighted. A publication is matched to its record by the case number's
// digits; one without a record gets a new one ("Incluir registro") or is linked to one
// ("Vincular"); "Lançar prazo" asks the record's deadlines window for a new deadline counted
// from the availability date, or writes a hearing into the record.
class PublicationsWindow : public FormWindow<Ui::TFRM_Publicacoes> {
    Q_OBJECT
  public:
    // The period asked by default and the day a publication is stored follow `clock`.
    PublicationsWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule);

    // At start: the preference read and, when on, a fetch shortly after and every few hours.
    void startUp();
    // Shown with the list read again and the period a fetch asks by default.
    void open();
    // The station's own fetch: the default period, its progress shown only in this window, what
    // came or failed said on the status line (automaticFetchSaid) and in this window.
    void fetchAutomatically();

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

    GazetteClient* client() const { return m_client; }
    RecordChooser* chooser() const { return m_chooser; }
    QTimer* automaticTimer() { return &m_automatic; }
    QTimer* startTimer() { return &m_startFetch; }

    static constexpr int kAutomaticHours = 4;
    static constexpr int kStartDelay = 10000; // ms after start-up

  signals:
    // "Lançar prazo": the record's deadlines window, on a new deadline filled from the publication.
    void deadlineRequested(const DeadlineDraft& draft);
    // A record made from a publication, or whose hearing was written: the register reads it again.
    void recordAdded(qint64 code);
    void recordChanged(qint64 code);
    // A matched publication double-clicked: its record shown in the register.
    void recordRequested(qint64 code);
    // What the station's own fetch has to say, one line for the status bar; empty: nothing.
    void automaticFetchSaid(const QString& text);

  private:
    bool baseOpen(bool quietly = false);
    // The lawyers, the period asked by default and the list read again.
    void refresh();
    Database database() const;
    QWidget* messageParent();
    void startFetch(bool automatic);
    void fetchProgress(const GazetteProgress& progress);
    void fetchFinished(const GazetteFetch& fetch);
    void showFetching(bool fetching);
    std::optional<PublicationStore::Stored> storeFetched(const GazetteFetch& fetch, bool automatic);
    void tellFetch(const GazetteFetch& fetch, const std::optional<PublicationStore::Stored>& stored,
                   bool automatic);
    void sayAutomatically(const QString& line);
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
    void setAutomatic(bool on);
    void loadPreferences();
    void savePreferences();

    const ProgramFolders& m_folders;
    const Clock m_clock;
    DataModule* m_data = nullptr;
    GazetteClient* m_client;
    PublicationsModel* m_model;
    RecordChooser* m_chooser;
    QTimer m_automatic;
    QTimer m_startFetch;
    QList<OfficeLawyers::Stored> m_lawyers;
    bool m_fetchIsAutomatic = false;
    std::optional<PublicationStore::Detail> m_shown;
};
