#include "wordindex.h"

#include "common/apperror.h"
#include "common/progress.h"
#include "data/columns.h"
#include "storage/nativequery.h"

namespace WordIndex {

namespace {

// Records indexed by one statement while a base file's index is filled.
constexpr int kFillBlock = 20000;

const QString kInsertTrigger = QStringLiteral("clientes_palavras_inclusao");
const QString kDeleteTrigger = QStringLiteral("clientes_palavras_exclusao");
const QString kUpdateTrigger = QStringLiteral("clientes_palavras_alteracao");

QString quotedColumns(const QString& prefix = {}) {
    QStringList names;
    for (const QString& column : columns())
        names << prefix + Columns::quoted(column);
    return names.join(QStringLiteral(", "));
}

QString codeColumn() {
    return Columns::quoted(Columns::kCodigo);
}

qint64 count(const Database& db, const QString& sql, const QVariantList& values = {}) {
    return NativeQuery::integers(db, sql, values).value(0);
}

// ---- a base file: FTS5 over clientes, kept by triggers ----

void createFileTable(const Database& db) {
    NativeQuery::exec(db, QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='%3', "
                                         "content_rowid='%4', tokenize='unicode61 remove_diacritics 2')")
                              .arg(kTable, quotedColumns(), Columns::kTable, Columns::kCodigo));
}

bool fileIndexKept(const Database& db) {
    return count(db,
                 QStringLiteral(
                     "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (?, ?, ?)"),
                 {kInsertTrigger, kDeleteTrigger, kUpdateTrigger}) == 3;
}

// The words of the records as they stand, read once, a block of records at a time.
void fillFileIndex(const Database& db) {
    NativeQuery::exec(db, QStringLiteral("INSERT INTO %1(%1) VALUES('delete-all')").arg(kTable));
    const qint64 total = count(db, QStringLiteral("SELECT count(*) FROM clientes"));
    if (total == 0)
        return;
    const Progress::Scope progress(static_cast<int>(std::min<qint64>(total, INT_MAX)));
    NativeQuery::Statement blockEnd(
        db,
        QStringLiteral("SELECT max(c) FROM (SELECT %1 AS c FROM clientes WHERE %1 > ? ORDER BY %1 LIMIT %2)")
            .arg(codeColumn())
            .arg(kFillBlock));
    NativeQuery::Statement insert(
        db, QStringLiteral("INSERT INTO %1(rowid, %2) SELECT %3, %2 FROM clientes WHERE %3 > ? AND %3 <= ?")
                .arg(kTable, quotedColumns(), codeColumn()));
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 done = 0;
    for (;;) {
        blockEnd.bind(1, after);
        const bool found = blockEnd.step() && !blockEnd.bytesView(0).isEmpty();
        const qint64 last = found ? blockEnd.integer(0) : 0;
        blockEnd.reset();
        if (!found)
            break;
        insert.bindAll({after, last});
        insert.step();
        done += insert.changes();
        insert.reset();
        Progress::step(static_cast<int>(std::min<qint64>(done, INT_MAX)));
        after = last;
    }
}

void createTriggers(const Database& db) {
    const QString insertNew =
        QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.%3, %4);")
            .arg(kTable, quotedColumns(), codeColumn(), quotedColumns(QStringLiteral("new.")));
    const QString deleteOld =
        QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.%3, %4);")
            .arg(kTable, quotedColumns(), codeColumn(), quotedColumns(QStringLiteral("old.")));
    const QString header = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON clientes BEGIN ");
    NativeQuery::exec(db, header.arg(kInsertTrigger, QStringLiteral("INSERT")) + insertNew +
                              QStringLiteral(" END"));
    NativeQuery::exec(db, header.arg(kDeleteTrigger, QStringLiteral("DELETE")) + deleteOld +
                              QStringLiteral(" END"));
    // Only a change of a record's text: the keys written alone leave its words as they are.
    NativeQuery::exec(db, header.arg(kUpdateTrigger,
                                     QStringLiteral("UPDATE OF %1, %2").arg(codeColumn(), quotedColumns())) +
                              deleteOld + u' ' + insertNew + QStringLiteral(" END"));
}

void dropFileIndex(const Database& db) {
    for (const QString& trigger : {kInsertTrigger, kDeleteTrigger, kUpdateTrigger})
        NativeQuery::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger));
    if (count(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {kTable}) > 0)
        NativeQuery::exec(db, QStringLiteral("INSERT INTO %1(%1) VALUES('delete-all')").arg(kTable));
}

// ---- a server: a generated tsvector column and its GIN index ----

QString currentSchema(const Database& db) {
    NativeQuery::Statement schema(db, QStringLiteral("SELECT current_schema()"));
    schema.step();
    return schema.text(0);
}

// The schema unaccent is in, created in this one when the database has it nowhere. It is a
// trusted extension: the database's owner creates it, no superuser needed.
QString unaccentSchema(const Database& db) {
    const QString find = QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = "
                                        "e.extnamespace WHERE e.extname = 'unaccent'");
    NativeQuery::Statement found(db, find);
    if (found.step())
        return found.text(0);
    try {
        NativeQuery::exec(db, QStringLiteral("CREATE EXTENSION unaccent"));
    } catch (const AppError& error) {
        if (error.message().startsWith(QStringLiteral("Este usuário não tem permissão")))
            throw; // staff, who may not change the schema: the upgrade says who does
        throw AppError(
            QStringLiteral(
                "O servidor não criou a extensão unaccent, de que a pesquisa em todos os "
                "campos precisa (ela vem com o PostgreSQL; em alguns sistemas, no pacote postgresql-contrib; "
                "quem a cria é o dono da base de dados).\n\n") +
            error.message());
    }
    NativeQuery::Statement made(db, find);
    made.step();
    return made.text(0);
}

bool serverHas(const Database& db, const QString& catalogue, const QString& nameColumn, const QString& name) {
    return count(
               db,
               QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND %3 = current_schema()::regnamespace")
                   .arg(catalogue, nameColumn,
                        catalogue == u"pg_proc" ? QStringLiteral("pronamespace")
                                                : QStringLiteral("cfgnamespace")),
               {name}) > 0;
}

// A text's words as the server indexes them: accents out, every run of other characters one
// space. Immutable, as a generated column's expression must be: unaccent itself is not, as
// its rules could change, and is named with its schema so that nothing else answers for it.
// A field's first kIndexedCharacters only: a record's words must fit in one tsvector (1 MB),
// or the server would refuse to store a record with a very long note.
void createWordsFunction(const Database& db) {
    if (serverHas(db, QStringLiteral("pg_proc"), QStringLiteral("proname"), kWordsFunction))
        return;
    constexpr int kIndexedCharacters = 100000;
    const QString unaccent = Columns::quoted(unaccentSchema(db)) + QStringLiteral(".unaccent");
    NativeQuery::exec(db, QStringLiteral("CREATE FUNCTION %1(texto text) RETURNS text LANGUAGE sql IMMUTABLE "
                                         "PARALLEL SAFE AS $$ SELECT regexp_replace(%2('%2'::regdictionary, "
                                         "left(coalesce(texto, ''), %3)), '[^[:alnum:]]+', ' ', 'g') $$")
                              .arg(kWordsFunction, unaccent)
                              .arg(kIndexedCharacters));
}

// Portuguese's configuration without its stemming and stop words: a word is found as it is
// written or by its start, as on a base file, and "de" is a word like any other.
void createConfiguration(const Database& db) {
    if (serverHas(db, QStringLiteral("pg_ts_config"), QStringLiteral("cfgname"), kConfiguration))
        return;
    NativeQuery::exec(db, QStringLiteral("CREATE TEXT SEARCH CONFIGURATION %1 (COPY = pg_catalog.portuguese)")
                              .arg(kConfiguration));
    NativeQuery::exec(db, QStringLiteral("ALTER TEXT SEARCH CONFIGURATION %1 ALTER MAPPING FOR asciiword, "
                                         "asciihword, hword_asciipart, word, hword, hword_part WITH simple")
                              .arg(kConfiguration));
}

// Each column's words with its weight. A word of one column and the next word of the following
// column are never next to each other: a spacer between them, taken out at the end, leaves a
// gap in the positions, so that a phrase is found within one field, as on a base file.
QString vectorExpression(const QString& schema) {
    const QString configuration =
        QStringLiteral("'%1.%2'::regconfig").arg(Columns::quoted(schema), kConfiguration);
    QStringList parts;
    for (const QString& column : columns())
        parts << QStringLiteral("setweight(to_tsvector(%1, %2(%3)), '%4')")
                     .arg(configuration, kWordsFunction, Columns::quoted(column),
                          QChar::fromLatin1(weightClass(column)));
    return QStringLiteral("ts_delete(%1, '~'::text)")
        .arg(parts.join(QStringLiteral(" || '~:1'::tsvector || ")));
}

bool hasVectorColumn(const Database& db) {
    return count(db,
                 QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = 'clientes' AND column_name = ?"),
                 {kVectorColumn}) > 0;
}

void createServerColumn(const Database& db) {
    createWordsFunction(db);
    createConfiguration(db);
    if (hasVectorColumn(db))
        return;
    // Kept in the record's row (compressed), its long texts moved out instead: a search reads
    // the words of every record it finds, to rank them, and reading each from the table's
    // out-of-line storage would cost several times more.
    const Progress::Scope wait(0);
    NativeQuery::exec(db,
                      QStringLiteral("ALTER TABLE clientes ADD COLUMN %1 tsvector GENERATED ALWAYS AS (%2) "
                                     "STORED, ALTER COLUMN %1 SET STORAGE MAIN")
                          .arg(kVectorColumn, vectorExpression(currentSchema(db))));
}

bool serverIndexKept(const Database& db) {
    return count(db,
                 QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                "indexname = ?"),
                 {kVectorIndex}) > 0;
}

} // namespace

const QStringList& columns() {
    static const QStringList names = [] {
        QStringList result;
        for (int i = 1; i < Columns::count(); ++i)
            result << Columns::at(i).name;
        return result;
    }();
    return names;
}

char weightClass(const QString& column) {
    if (column == u"AGE_NOME")
        return 'A';
    if (column == u"AGE_PCONT" || column == u"AGE_PROC")
        return 'B';
    const int index = Columns::indexOf(column);
    if (index >= 0 && Columns::at(index).kind == Columns::Kind::LongText)
        return 'D';
    return 'C';
}

void create(const Database& db) {
    if (db.isServer())
        createServerColumn(db);
    else
        createFileTable(db);
}

void build(const Database& db) {
    create(db);
    if (kept(db))
        return;
    if (db.isServer()) {
        const Progress::Scope wait(0);
        NativeQuery::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON clientes USING gin (%2)")
                                  .arg(kVectorIndex, kVectorColumn));
        return;
    }
    fillFileIndex(db);
    createTriggers(db);
}

void drop(const Database& db) {
    if (db.isServer())
        NativeQuery::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(kVectorIndex));
    else
        dropFileIndex(db);
}

bool kept(const Database& db) {
    return db.isServer() ? serverIndexKept(db) : fileIndexKept(db);
}

namespace {

class WordsPart : public BasePart {
  public:
    QString name() const override { return QStringLiteral("palavras"); }
    QList<Step> steps() const override { return {{9, create}}; }
    QList<Table> tables() const override { return {}; }
    QStringList indexTables() const override { return {kTable}; }
    void dropIndexes(const Database& db) const override { drop(db); }
    void buildIndexes(const Database& db) const override { build(db); }
    qint64 copy(const Database&, const Database&) const override { return 0; }
};

} // namespace

const BasePart& part() {
    static const WordsPart words;
    return words;
}

} // namespace WordIndex
