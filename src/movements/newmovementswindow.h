#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "data/lawyernames.h"
#include "daychecklock.h"
#include "movementcheck.h"
#include "ui_newmovementswindow.h"

#include <QTimer>
#include <memory>

class DataModule;
class MovementsModel;

// "Andamentos": every movement of the cases of the register not yet seen, newest first, of
// every lawyer of the office or of one, as "Prazos da Semana" lists them. A double click opens
// the record's movements; "Marcar como lidos" marks the chosen ones, or all those listed.
// "Consultar agora" asks DataJud for every record with a valid number in the background, with
// progress and "Cancelar"; with "Consultar ... uma vez por dia" the station does the day's
// check at start when no station of the office did it yet, one station at a time (see
// DayCheckLock), and the others see what it stores through the live changes.
class NewMovementsWindow : public FormWindow<Ui::TFRM_AndamentosNovos> {
    Q_OBJECT
  public:
    NewMovementsWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }

    // At start: the preference read, and the day's check shortly after when it is on.
    void startUp();
    // Shown with the lawyers and the list read again.
    void open();
    // The list read again, while it is shown; what is chosen stays chosen.
    void refresh();
    // The day's check, when no station did it today and none is doing it: its progress shown
    // here, what it did said on the status line.
    void checkOfTheDay();

    void BtnBuscarAndamentosClick();
    void BtnCancelarAndamentosClick();
    void BtnMarcarLidosClick();
    void BtnVerAndamentosClick();

    MovementCheck* check() { return &m_check; }
    const MovementsModel* model() const { return m_model; }
    QTimer* startTimer() { return &m_startCheck; }
    static constexpr int kStartDelay = 15000; // ms after start-up

  signals:
    // A double click, or "Ver andamentos do registro".
    void movementsRequested(qint64 code);
    // What the station's own check has to say, one line for the status bar.
    void automaticCheckSaid(const QString& text);
    // A check stored what came.
    void movementsChanged();

  private:
    bool baseOpen(bool quietly = false);
    Database database() const;
    QString baseFolder() const;
    void readLawyers();
    LawyerNames::Choice lawyerChoice() const;
    void reloadList();
    QList<qint64> chosenIds() const;
    void startCheck(bool automatic);
    void checkProgress(int done, int total);
    void checkFinished(const MovementCheckResult& result);
    void showChecking(bool checking);
    void loadPreferences();
    void savePreferences();

    const ProgramFolders& m_folders;
    const Clock m_clock;
    DataModule* m_data = nullptr;
    MovementsModel* m_model;
    MovementCheck m_check;
    std::unique_ptr<DayCheckLock> m_lock;
    QTimer m_startCheck;
    QStringList m_officeLawyers;
    bool m_automatic = false;
    bool m_wholeBase = false;
    QDateTime m_began;
};
