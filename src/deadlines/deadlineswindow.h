#pragma once

#include "calendarstore.h"
#include "common/clock.h"
#include "common/formwindow.h"
#include "common/programfolders.h"
#include "courts/usualdeadlines.h"
#include "deadlinestore.h"
#include "reports/listingheading.h"
#include "ui_deadlineswindow.h"

#include <QStandardItemModel>
#include <functional>
#include <optional>

class DataModule;
class DateEdits;

// "Prazos": the deadlines of one record, a new one counted as the user types it, its memory
// of calculation day by day, printed or saved as PDF; each deadline kept, done or deleted.
class DeadlinesWindow : public FormWindow<Ui::TFRM_Prazos> {
    Q_OBJECT
  public:
    DeadlinesWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent);
    void attachData(DataModule* dataModule) { m_data = dataModule; }
    // Where the printed memory's heading finds the office's name.
    void setOfficeName(std::function<QString()> officeName) { m_officeName = std::move(officeName); }

    // Shows the deadlines of the record with this number, a new deadline ready to be typed.
    void showFor(qint64 code);
    // Where a draft came from (a publication, a movement of the case), told back with the
    // deadline's number when it is kept.
    struct DraftOrigin {
        enum class Kind { None, Publication, Movement };
        Kind kind = Kind::None;
        qint64 id = 0;
    };
    // Shows the deadlines of the draft's record on a new deadline filled from it, for the user
    // to check and keep; `origin` is told with the new deadline's number when it is kept.
    void showDraft(const Deadline& draft, DraftOrigin origin);
    // The record's deadlines and the court calendars read again, what is being typed kept.
    void refresh();
    qint64 record() const { return m_code; }
    // The warning a new deadline starts with: days with service before its due date.
    void setDefaultWarningDays(int days) { m_warningDays = days; }

    void BtnNovoPrazoClick();
    void BtnGravarPrazoClick();
    void BtnConcluirPrazoClick();
    void BtnExcluirPrazoClick();
    void BtnImprimirMemoriaClick();

  signals:
    // A deadline of the record was added, changed, done or deleted here.
    void deadlinesChanged(qint64 code);
    // The deadline of a draft shown with showDraft() was kept as deadline `id`.
    void draftKept(DeadlinesWindow::DraftOrigin origin, qint64 id);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void readUsualDeadlines();
    DeadlineStore store() const;
    void readRecord();
    void fillList();
    void fillCourts();
    void fillComarcas();
    void showEventFields(Deadlines::Event event);
    QString comarcaOfRecord(const QString& court) const;
    void chooseRow(int row);
    void loadEditor(const std::optional<Deadline>& deadline);
    void newDeadline();
    QDate recountedDue(const Deadline& deadline) const;
    void selectDeadline(qint64 id);
    bool mayLeaveEditor();
    void edited();
    void usualChosen();
    // What the editor holds as a deadline; why not, when it cannot be counted yet.
    std::optional<Deadline> typedDeadline(QString& missing) const;
    void recount();
    void showMemory(const std::optional<DeadlineStore::Counted>& counted);
    void showCalendarNote(const Deadline& deadline, const Deadlines::Result& result);
    const Deadline* chosenDeadline() const;
    ListingHeading heading() const;
    void write(const std::function<qint64()>& work, qint64 current);

    const ProgramFolders& m_folders;
    Clock m_clock;
    DataModule* m_data = nullptr;
    DateEdits* m_dates = nullptr;
    QStandardItemModel m_list;
    QStandardItemModel m_memory;

    qint64 m_code = 0;
    QString m_name;
    QString m_caseNumber;
    QString m_division;
    QString m_city;
    QString m_state;
    QString m_courtOfCase;
    bool m_recordDeleted = false; // its deadlines were kept when it was deleted
    CourtCalendars m_calendars;
    QList<Deadline> m_deadlines;
    QList<UsualDeadlines::Entry> m_usual;
    QStringList m_usualProblemsTold;
    std::function<QString()> m_officeName;
    std::optional<Deadline> m_editing; // the stored deadline in the editor; none for a new one
    std::optional<DeadlineStore::Counted> m_counted;
    DraftOrigin m_draftOrigin; // the origin of the draft in the editor
    int m_warningDays = Deadlines::kDefaultWarningDays;
    bool m_dirty = false;
    bool m_loading = false;
    int m_row = -1;
};
