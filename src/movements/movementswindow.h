#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "movementcheck.h"
#include "ui_movementswindow.h"

#include <QDate>
#include <QMetaType>

class DataModule;
class MovementsModel;

// A deadline to be counted from a movement: its date as an intimation, its name as the
// description, in the record's deadlines window for the user to confirm.
struct MovementDeadlineDraft {
    qint64 movementId = 0;
    qint64 recordCode = 0;
    QString court; // "TJSP"
    QString description;
    QDate date;
};
Q_DECLARE_METATYPE(MovementDeadlineDraft)

// "Andamentos" of a record: every movement DataJud gave its case, newest first, with its
// complements, division and instance, and a mark on those that usually open a deadline; when
// it was last asked and what DataJud calls the case's class, subjects and division. "Atualizar"
// asks DataJud for that case now; "Completar registro" fills the record's empty Vara and Tipo
// de Ação from what DataJud says, asking before it changes what the user typed; "Lançar prazo"
// opens the record's deadlines on a new deadline counted from the chosen movement.
class MovementsWindow : public FormWindow<Ui::TFRM_Andamentos> {
    Q_OBJECT
  public:
    MovementsWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }

    // Shows the movements of the record with this number.
    void showFor(qint64 code);
    // The list read again, while it is shown.
    void refresh();
    qint64 record() const { return m_code; }
    MovementCheck* check() { return &m_check; }
    const MovementsModel* model() const { return m_model; }

    void BtnAtualizarAndamentosClick();
    void BtnCompletarRegistroClick();
    void BtnLancarPrazoAndamentoClick();

    // What the window says of the case, one paragraph: when it was asked, what DataJud calls it,
    // DataJud's delay.
    static QString summaryText(const std::optional<MovementStore::CaseSummary>& summary, int movements);

  signals:
    // "Completar registro" wrote the record.
    void recordChanged(qint64 code);
    void deadlineRequested(const MovementDeadlineDraft& draft);
    // "Atualizar" stored what came.
    void movementsChanged();

  private:
    bool baseOpen();
    Database database() const;
    void load();
    void checkFinished(const MovementCheckResult& result);
    void updateButtons();

    const ProgramFolders& m_folders;
    const Clock m_clock;
    DataModule* m_data = nullptr;
    MovementsModel* m_model;
    MovementCheck m_check;
    qint64 m_code = 0;
};
