#pragma once

#include "historywriter.h"
#include "storage/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

// A part of the base: one subsystem's share of it, kept beside that subsystem's code. It
// names its tables, as a base file and a server define them, the steps of the schema that
// made them, what the staff may do with them on a server, the channel a server announces their
// changes on, how they are copied into another base (a backup, a base sent to a server), what
// becomes of their rows when a record is deleted, and their words in "Pesquisar em tudo".
//
// Every part is named once, in the order the schema's versions added them, by BaseParts::all();
// everything that touches the base's tables as a whole (making and upgrading a base, the
// backup, sending a base to a server, the staff's rights, the live changes, deleting a record)
// goes through that list. The records, their history and the base's own bookkeeping are the
// first part (RecordsPart); how to add a part is told in the README.
class BasePart {
  public:
    enum class Storage { Both, File, Server };

    struct Table {
        QString name;
        // What the staff role may do with the rows on a server ("SELECT, INSERT, UPDATE");
        // nothing when empty.
        QString staffRights = {};
        // The sequence that numbers its rows ("id"), which the staff use too: "USAGE" takes a
        // number, "USAGE, SELECT, UPDATE" also sets it past rows copied with their numbers.
        QString sequenceRights = {};
        Storage storage = Storage::Both;
        // The base's own bookkeeping (its version, its identity, commit tokens): no office's
        // data, so neither copied as rows, refused after sending, nor required empty.
        bool bookkeeping = false;
    };

    // One step of the schema: what the version `version` added. Like every step it makes only
    // what is missing, so that it runs on a new base and on an older one alike.
    struct Step {
        int version = 0;
        std::function<void(const Database&)> make;
    };

    virtual ~BasePart() = default;

    // The part's name, as the live changes name it ("prazos").
    virtual QString name() const = 0;
    virtual QList<Step> steps() const = 0;
    virtual QList<Table> tables() const = 0;
    // Tables a base file keeps for the part's indexes (FTS5's table and its own tables, which
    // begin with its name and "_").
    virtual QStringList indexTables() const { return {}; }
    // The channel a server announces every change of its tables on; empty when none.
    virtual QString changeChannel() const { return {}; }

    // The part's indexes left out while many records are written at once, and made once
    // afterwards (the word index).
    virtual void dropIndexes(const Database&) const {}
    virtual void buildIndexes(const Database&) const {}

    // Copies every row of `from`, which may be of a version before the part, into the empty
    // tables of `to`, each row with its number, and `to` numbers its next rows past them.
    // Gives the rows copied. Throws AppError.
    virtual qint64 copy(const Database& from, const Database& to) const = 0;
    // Throws AppError naming what `to` lacks or holds more of than `from`, after a copy. By
    // default the rows of each table are counted in both.
    virtual void compare(const Database& from, const Database& to) const;

    // Rows of record `code` the user is asked about when the record is deleted (its open
    // deadlines), one line each; they go with it only when the user says so, and otherwise
    // stay under its number and come back with it when it is restored.
    virtual QStringList heldByRecord(const Database&, qint64) const { return {}; }
    // Deletes them, inside the deletion's transaction, each in the history.
    virtual void removeHeldByRecord(const Database&, qint64) const {}

    // The records whose rows of this part hold the words searched, as "SELECT codigo,
    // relevancia" (a lower relevance first): on a base file with `query` as the place of the
    // FTS5 MATCH expression, on a server with `query` as a tsquery expression. Empty when the
    // part has no words.
    virtual QString wordSearch(bool /*server*/, const QString& /*query*/) const { return {}; }
    // Where a record's rows hold words: their texts, the most relevant first, at most `most`.
    virtual QStringList wordTexts(const Database&, qint64, int) const { return {}; }

    // Whether an event of the history is this part's (its action's name), and the lines the
    // history window shows for it: the field, its text before and after.
    virtual bool tellsEvent(const QString&) const { return false; }
    virtual QList<QStringList> historyLines(const History::Event&) const { return {}; }

    // The first version of the schema that has the part.
    int firstVersion() const;
    // The part's tables a base of this storage keeps, and those that hold the office's data.
    QList<Table> tablesIn(const Database& db) const;
    QList<Table> dataTablesIn(const Database& db) const;
};

namespace BaseParts {

// A column as both storages define it ("INTEGER PRIMARY KEY AUTOINCREMENT", "BIGINT GENERATED
// BY DEFAULT AS IDENTITY PRIMARY KEY"), its name as statements write it.
struct Column {
    const char* name;
    const char* fileType;
    const char* serverType;
};
// The columns' definitions for a CREATE TABLE on the base's storage, and their names.
QString definitions(const Database& db, std::span<const Column> columns);
QStringList names(std::span<const Column> columns);

// Every part, in the order the versions of the schema added them; the records first. The
// program's list of parts defines it.
const QList<const BasePart*>& all();

// The part of that name; nullptr when none.
const BasePart* named(const QString& name);
// The part whose changes a server announces on `channel`; nullptr when none.
const BasePart* ofChannel(const QString& channel);
// The part whose events include the action named `action`; nullptr when none.
const BasePart* tellingEvent(const QString& action);

// Every step of every part, in the order of their versions, and the highest version.
QList<BasePart::Step> steps();
int highestVersion();

// Whether the base holds the table.
bool hasTable(const Database& db, const QString& table);
// Whether the name is one of the tables of a part, or of its indexes.
bool owns(const QString& table);

// On a server, what the staff role may do with every part's tables and sequences.
void grantStaffRights(const Database& db, const QString& staffRole);

// The next number of a table numbered by its "id" follows `last`, on either storage.
void numberAfter(const Database& db, const QString& table, qint64 last);
// The highest "id" a table ever gave, its deleted rows included.
qint64 lastNumber(const Database& db, const QString& table);

// Every row of `table`, in the order of its first column, copied from `from` (nothing when it
// lacks the table) into `to` with its columns as they are; rows `to` holds already (the same
// key) are left as they are there. When the first column is "id", `to` then numbers its next
// rows past every number `from` gave. Gives the rows copied. The columns are named as in the
// statements (quoted where they must be).
qint64 copyTable(const Database& from, const Database& to, const QString& table, const QStringList& columns);

} // namespace BaseParts
