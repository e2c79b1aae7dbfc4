#pragma once

#include "calendarstore.h"
#include "common/clock.h"
#include "common/formwindow.h"
#include "recount.h"
#include "ui_courtcalendarwindow.h"

#include <QStandardItemModel>

class DataModule;
class DateEdits;

// "Calendário Forense": a court's days without full service in a year, from the law, from
// the court's act (shipped with the program or imported by the office) and from the office;
// the office's own days added or removed, for the whole court or one comarca, and an act
// file imported. Each change counts again the open deadlines it may move, and offers those
// whose due date moves.
class CourtCalendarWindow : public FormWindow<Ui::TFRM_CalendarioForense> {
    Q_OBJECT
  public:
    CourtCalendarWindow(const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }

    // Shows the window with the calendars read afresh from the base.
    void open();

    void BtnIncluirDiaClick();
    void BtnExcluirDiaClick();
    void BtnImportarAtoClick();
    void BtnRemoverAtoClick();

  signals:
    // A court's calendar changed: what counts on it is to be read again.
    void calendarChanged();
    // Open deadlines whose due date moves with the change, to be confirmed.
    void recountProposed(const DeadlineRecount::Recount& recount);

  private:
    void readCalendars();
    void fillDays();
    void fillComarcas();
    QString court() const;
    // Counts again the open deadlines of `court` crossing `days` after a change, keeps the
    // warning dates that moved alone, and offers the due dates that move.
    void recountAfter(const QString& court, const QString& comarca, const QList<QDate>& days,
                      const QString& reason);
    void showChosen(const QString& court, int year);

    Clock m_clock;
    DataModule* m_data = nullptr;
    DateEdits* m_dates = nullptr;
    CourtCalendars m_calendars;
    QStandardItemModel m_days;
};
