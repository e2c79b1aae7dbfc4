#pragma once

#include "common/clock.h"
#include "common/formwindow.h"
#include "recount.h"
#include "ui_recountwindow.h"

#include <QStandardItemModel>

class DataModule;

// "Prazos recontados": after a court's calendar changed, the open deadlines whose due date
// moves, each with its record and old and new due dates. "Confirmar" keeps the new dates;
// "Cancelar" (or closing the window) keeps nothing.
class RecountWindow : public FormWindow<Ui::TFRM_PrazosRecontados> {
    Q_OBJECT
  public:
    RecountWindow(const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }

    void showRecount(const DeadlineRecount::Recount& recount);
    void BtnConfirmarClick();
    void BtnCancelarClick();

  signals:
    // New due dates were kept, of deadlines of these records.
    void recountKept(const QList<qint64>& codes);

  private:
    Clock m_clock;
    DataModule* m_data = nullptr;
    DeadlineRecount::Recount m_recount;
    QStandardItemModel m_rows;
};
