#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "data/lawyernames.h"
#include "movementsservice.h"
#include "ui_newmovementswindow.h"

class DataModule;
class MovementsModel;

// "Andamentos": every movement of the cases of the register not yet seen, newest first, of
// every lawyer of the office or of one, as "Prazos da Semana" lists them. A double click opens
// the record's movements; "Marcar como lidos" marks the chosen ones, or all those listed.
// "Consultar agora" asks the program's check (MovementsService) for every record with a valid
// number in the background, with progress and "Cancelar"; with "Consultar ... uma vez por dia"
// the program does the day's check at start when no station of the office did it yet, shown here
// as it runs and by what it last did; the others see what it stores through the live changes.
class NewMovementsWindow : public FormWindow<Ui::TFRM_AndamentosNovos> {
    Q_OBJECT
  public:
    NewMovementsWindow(const Clock& clock, MovementsService* movements, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }

    // At start: the day's check's choice and what the last check did shown.
    void startUp();
    // Shown with the lawyers and the list read again.
    void open();
    // The list read again, while it is shown; what is chosen stays chosen.
    void refresh();

    void BtnBuscarAndamentosClick();
    void BtnCancelarAndamentosClick();
    void BtnMarcarLidosClick();
    void BtnVerAndamentosClick();

    const MovementsModel* model() const { return m_model; }

  signals:
    // A double click, or "Ver andamentos do registro".
    void movementsRequested(qint64 code);

  private:
    bool baseOpen(bool quietly = false);
    Database database() const;
    void readLawyers();
    LawyerNames::Choice lawyerChoice() const;
    void reloadList();
    QList<qint64> chosenIds() const;
    void checkStarted();
    void checkProgress(int done, int total);
    void checkFinished(const MovementCheckResult& result, bool automatic, const QString& summary);
    void showChecking(bool checking);

    const Clock m_clock;
    MovementsService* m_movements;
    DataModule* m_data = nullptr;
    MovementsModel* m_model;
    QStringList m_officeLawyers;
};
