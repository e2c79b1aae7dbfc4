#pragma once

#include "calendarstore.h"
#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "deadlineprinting.h"
#include "titles/titlecatalogue.h"
#include "ui_weekwindow.h"
#include "weeklistmodel.h"

#include <functional>

class DataModule;

// "Prazos da Semana": every open deadline of the base that is overdue, due today or due in
// the next seven days with service (or in the period chosen), of every lawyer or of one, by
// due date; printed and saved as PDF. A double click asks for the deadline's record in the
// register. It follows the changes other stations make, and holds the user's preferences of
// the deadlines: whether it opens at start-up, and the warning a new deadline starts with.
class WeekWindow : public FormWindow<Ui::TFRM_PrazosSemana> {
    Q_OBJECT
  public:
    WeekWindow(const ProgramFolders& folders, const Clock& clock, TitleCatalogue::TitleLookup titleLookup,
               QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }
    // Where the printed list's heading finds the office's name.
    void setOfficeName(std::function<QString()> officeName) { m_officeName = std::move(officeName); }

    // At start: the preferences read, and the list shown when they say so and it holds a
    // deadline.
    void startUp();
    // "Prazos da Semana": the lawyers, the calendars and the list read afresh, and shown.
    void open();
    // The list read again, the deadline chosen kept; only while it is shown.
    void refresh();
    // A court's calendar changed: the week's end may move.
    void calendarsChanged();

    int warningDays() const { return ui.SpinAvisoPadrao->value(); }
    const WeekList& list() const { return m_model.list(); }
    WeekList::Bounds bounds() const;

    // The rows of the deadlines `ids` on `today` added to a printed list, read a block at a
    // time as the pages are drawn.
    static void addRows(DeadlinePrinting::Document& document, const Database& db, const QVector<qint64>& ids,
                        QDate today);

    void BtnImprimirPrazosClick();
    void BtnSalvarPDFPrazosClick();

  signals:
    // A double click on a deadline: its record in the register.
    void recordRequested(qint64 code);
    // A double click on a deadline kept when its record was deleted: the record's deadlines.
    void deadlinesRequested(qint64 code);
    // "Prazos lançados".
    void entrySheetRequested();
    // The warning a new deadline starts with was changed.
    void warningDaysChanged(int days);

  private:
    void readPreferences();
    void savePreferences();
    void readLawyers();
    LawyerNames::Choice lawyerChoice() const;
    void showRange();
    QStringList titles() const;
    DeadlinePrinting::Document document() const;
    QString pdfName() const;
    void rowActivated(const QModelIndex& index);

    const ProgramFolders& m_folders;
    Clock m_clock;
    TitleCatalogue::TitleLookup m_titles;
    std::function<QString()> m_officeName;
    // The office's lawyers' names, as "Advogados do Escritório" lists them.
    QStringList m_officeLawyers;
    DataModule* m_data = nullptr;
    WeekListModel m_model;
    CourtCalendars m_calendars;
    bool m_loading = false;
};
