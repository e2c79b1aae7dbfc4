#pragma once

#include "conditions.h"
#include "filtering.h"
#include "rowcache.h"
#include "schema.h"
#include "visiblecodes.h"

#include <QList>
#include <QObject>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

class Connection;
class QTimer;
class RecordReader;
class RecordWriter;

// The one shared record set over table clientes that every window works on: one current
// record, one state, one filter and one order. The visible set is a snapshot of record
// numbers (Código) in the current order under the current filter; record texts are
// fetched in blocks when a grid or the current record needs them.
class SharedTable : public QObject {
    Q_OBJECT
  public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit SharedTable(Connection* connection, QObject* parent = nullptr);

    void open();
    void close();
    // The visible set read again from the base, the current record kept where it still
    // is. When the base cannot be read now, the table stays as it was and the error is
    // thrown.
    void reread();
    // Another station changed the base: read again now, or, while a record is being
    // edited here, once it is saved or cancelled, so nothing changes under the user's
    // hands. A base that cannot be read now is left for the next change.
    void refreshFromBase();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool editing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Stored records in the visible set.
    int recordCount() const { return static_cast<int>(m_codes.size()); }
    // Whether every record number of the visible set has been read; the rest is read a page at
    // a time while the program waits for the user.
    bool wholeSetRead() const { return m_codes.complete(); }
    // Rows a grid shows: the visible set, and the record being inserted at the end.
    int rowCount() const { return recordCount() + (m_state == State::Insert ? 1 : 0); }
    // The current row, or -1 when there is none.
    int currentRow() const { return m_row; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    void append();
    // Ends editing as a move to another record does: a changed record is stored, a new
    // record nothing was typed into is dropped.
    void checkBrowseMode();
    void edit();
    void post();
    void cancel();
    // Deletes the current record; with `withHeldRows`, the rows the parts of the base ask
    // about too (its open deadlines).
    void remove(bool withHeldRows = false);
    // Moves to the first visible record whose column holds exactly `value`.
    bool locate(const QString& column, const QString& value);

    // Texts of the current record, the one being edited included; "" when there is none.
    QString fieldText(const QString& column) const;
    QString fieldText(int column) const;
    // Only while editing or inserting.
    void setFieldText(const QString& column, const QString& text);
    void setFieldText(int column, const QString& text);
    // The number the record being inserted is stored under, instead of the next one the
    // base gives (the transfer keeps old numbers).
    void setNewRecordNumber(qint64 code);
    // The number the base will give the next record stored.
    qint64 nextRecordNumber() const;
    // The text of a column (by position) in a row of the visible set; "" when the row
    // cannot be read (readFailed tells why).
    QString cellText(int row, int column) const;

    // A reader over the visible set as it stands, in the table's order, reading the given
    // columns (by position) straight from the base.
    RecordReader reader(const QList<int>& columns) const;

    QString filterText() const { return m_filterText; }
    void setFilterText(const QString& expression);
    bool filtered() const { return m_filtered; }
    // Switching filtering on applies the expression and asks the record predicate for its
    // rule; an expression that cannot be read throws and leaves filtering off.
    void setFiltered(bool on);
    // Sets the expression and switches filtering on in one step.
    void filterBy(const QString& expression);
    void setRecordPredicate(std::function<RecordRule()> predicate) { m_predicate = std::move(predicate); }
    // What narrows the visible set now, the word search first; empty while filtering is off.
    QList<Condition> conditions() const;
    // Leaves out of the filter in force the word search's expression and (or) the date rule
    // applied, keeping the other; filtering goes off when nothing is left. The expression is
    // emptied even while filtering is off, so a later filter no longer applies it.
    void dropConditions(bool expression, bool rule);
    // Records left out by the last filtering because their date could not be read.
    int unreadableDatesLeftOut() const { return m_unreadableDates; }

    QString sort() const { return m_sort; }
    // Throws AppError for an order the table cannot apply; the previous order stays. Under a
    // word search, it orders the records found by that order instead of their relevance.
    void setSort(const QString& order);

    // The word search narrowing the visible set, besides the filter (and whether filtering is
    // on or off), until it is replaced or cleared (nullopt), or the connection closes. A new one shows the
    // records found by their relevance, the most relevant first. A search the base cannot run throws and
    // leaves the one before in force.
    void setWordSearch(std::optional<WordMatch> words);
    const std::optional<WordMatch>& wordSearch() const { return m_words; }
    // Whether the visible set is in the word search's order of relevance.
    bool orderedByRelevance() const { return m_words && m_byRelevance; }

    // True while rows are being added, removed or re-read; a view that moves its current
    // row meanwhile is not the user choosing a record.
    bool reshaping() const { return m_reshaping > 0; }

    // A save or deletion whose answer from the server was lost, and which the server, reached
    // again, said it had kept: the sentence that tells the user, once; empty when there is
    // none. A write whose fate the server could not tell yet (CommitUndecided) is asked about
    // before the next save or deletion, and never made twice.
    QString takeConnectionNote() { return std::exchange(m_connectionNote, QString()); }

  signals:
    void stateChanged();
    void currentChanged();
    void fieldChanged(int column);
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int row);
    void rowInserted();
    void rowAboutToBeRemoved(int row);
    void rowRemoved();
    void rowChanged(int row);
    // Rows a grid asked for could not be read; said once until a read succeeds again.
    void readFailed(const QString& message);
    // A record was saved here (added or changed), or deleted.
    void recordStored(qint64 code);
    void recordRemoved(qint64 code);
    // A word search was made or cleared.
    void wordSearchChanged();
    // Filtering was switched, or what it applies changed.
    void conditionsChanged();

  private:
    void refreshIfPending();
    void cancelEditing();
    void checkActive() const;
    void checkEditing() const;
    void setState(State state);
    void requery(std::optional<qint64> keepCode);
    void readNextPage();
    void applyFilter(bool filtered, const QString& expression);
    // The visible set read again after `change`; when it cannot be read, `undo` puts back what
    // was in force, and the error is thrown.
    void requeryAfter(const std::function<void()>& change, const std::function<void()>& undo,
                      std::optional<qint64> keepCode);
    void switchFilterOn(const QString& expression);
    void setCurrent(int row);
    void loadCurrent();
    void raiseReadError();
    const Schema::Record* cachedRecord(int row) const;
    std::optional<Schema::Record> readRecord(qint64 code) const;
    void insertRecord();
    void updateRecord();
    void finishInsert(qint64 code);
    void finishUpdate();
    // What follows a write the base kept: a failure in it leaves a refresh pending.
    void afterWrite(const std::function<void()>& tell);

    // A write of this table whose COMMIT got no answer and whose fate is not known yet.
    enum class WriteKind { Added, Changed, Deleted };
    struct Unsettled {
        QString token;
        WriteKind kind;
        qint64 code;
        bool formOpen; // the record added or changed is still being edited
    };
    // Commits, remembering a write whose fate is not known.
    void commitWrite(RecordWriter& writer, WriteKind kind, qint64 code);
    // Before a write: when the write asked for now is the unsettled one and the server kept
    // it, its record's number (it is then not made again); throws while the server cannot
    // tell.
    std::optional<qint64> earlierWriteKept(WriteKind kind, qint64 code);

    struct Reshape;

    Connection* m_connection;
    int m_reshaping = 0;
    State m_state = State::Inactive;
    mutable VisibleCodes m_codes;
    QTimer* m_pageReader;
    int m_row = -1;
    int m_rowBeforeInsert = -1;
    bool m_eof = true;
    bool m_bof = true;
    Schema::Record m_record;   // the current record as read
    QString m_readError;       // why the current record could not be read, until reported
    Schema::Record m_original; // the record as read afresh when editing began
    Schema::Record m_buffer;   // the record being edited or inserted

    QString m_filterText;
    bool m_filtered = false;
    bool m_refreshPending = false;
    std::function<RecordRule()> m_predicate;
    // The predicate's rule as it was when filtering was switched on; a later change of
    // order or a refresh keeps it.
    RecordRule m_rule;
    int m_unreadableDates = 0;
    QString m_sort;
    std::optional<WordMatch> m_words;
    bool m_byRelevance = false;

    mutable RowCache m_rows;
    mutable bool m_readFailureSaid = false;

    std::optional<Unsettled> m_unsettled;
    QString m_connectionNote;
};
