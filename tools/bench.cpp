// Benchmark: generates N realistic case records into a base.mdb and times, through the
// classes the windows use, the register's interactions at that size. Beside each figure
// stands the sqlite3 shell's time for the equivalent query on the same file.
//
//   velmora-bench [--records N] [--folder DIR]
//                 [--steps
//                 register,words,wordindex,deadlines,listing,pdf,ics,documents,backup,transfer,windows,djen,
//                 datajud]
//   velmora-bench --windows-base FILE     times the conversion of a Windows edition's base
//   velmora-bench --servidor URI [--records N] [--steps register,words,listing,transfer,backup,send,djen]
//                                         the same on a server's base, beside psql
//   velmora-bench --estacoes N --segundos S --servidor URI [--records N] [--reinicio S1] [--matar S2]
//                                         N stations adding, changing and searching at once for S
//                                         seconds on the server's base, then checked
//
// The "djen" step fetches --publicacoes N (10000) publications from a gazette of its own on
// 127.0.0.1, stores them and matches each to its record, in a process of its own.
//
// The "datajud" step gives every record thirty movements of its case (once) and times opening a
// record's movements, beside the sqlite3 shell's query; then checks the first --andamentos N
// (10000) records against an index of its own on 127.0.0.1, in a process of its own.
//
// The "pdf" step prints the hearing agenda of every record to a PDF, as " Imprimir" does,
// beside headless Chromium printing the same temp.htm (Debian's chromium package).
//
// The "documents" step fills a Word template (made by LibreOffice) for 10,000 records as
// "Gerar para todos" does, and for 100 records with their PDFs beside LibreOffice converting
// the same 100 documents itself.
//
// The folder defaults to a temporary one; an existing base.mdb of the right size there is
// reused, so a large base is generated only once.

#include "backup/databasebackup.h"
#include "benchcalculations.h"
#include "benchdeadlines.h"
#include "benchdocuments.h"
#include "benchgazette.h"
#include "benchmovements.h"
#include "benchrecords.h"
#include "benchserver.h"
#include "benchstations.h"
#include "benchsteps.h"
#include "benchwords.h"
#include "calendar/hearingevents.h"
#include "common/apperror.h"
#include "common/folders.h"
#include "courts/legalnumbers.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/gridmodel.h"
#include "data/recordreader.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "register/searchrules.h"
#include "reports/listingcolumns.h"
#include "reports/listingpages.h"
#include "reports/listingwriter.h"
#include "search/wordindex.h"
#include "storage/nativequery.h"
#include "titles/titlecatalogue.h"
#include "transfer/transfersource.h"
#include "transfer/windowsbase.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <numeric>
#include <sys/resource.h>

namespace {

using namespace Bench;

qint64 storedCount(const QString& path);

// The records and their deadlines; the deadlines alone when the base holds the records.
void generate(const QString& path, int count) {
    if (storedCount(path) == count) {
        const Database db = Database::openFile(path);
        Schema::upgrade(db);
        NativeQuery::exec(db, QStringLiteral("DELETE FROM prazos"));
        generateDeadlines(db, count);
        Schema::exec(db, QStringLiteral("ANALYZE"));
        return;
    }
    QFile::remove(path);
    const Database db = Database::openFile(path, true);
    Schema::exec(db, QStringLiteral("PRAGMA journal_mode = OFF"));
    Schema::exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    Schema::exec(db, QStringLiteral("PRAGMA cache_size = -200000"));
    Schema::create(db, false);
    QRandomGenerator random(20261209);
    {
        RecordWriter writer(db);
        for (int i = 0; i < count; ++i)
            writer.insert(generateRecord(random));
        writer.commit();
    }
    Schema::createIndexes(db);
    generateDeadlines(db, count);
    Schema::exec(db, QStringLiteral("ANALYZE"));
}

qint64 storedCount(const QString& path) {
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT count(*) FROM clientes")) && query.next())
                count = query.value(0).toLongLong();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

// Runs statements in the sqlite3 shell with the timer on; the real time of each, in ms.
QList<double> shellTimes(const QString& path, const QStringList& statements) {
    QString script = QStringLiteral(".timer on\n");
    for (const QString& statement : statements)
        script += QStringLiteral(".once /dev/null\n") + statement + u'\n';
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {path});
    if (!shell.waitForStarted(10000))
        return {};
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    QList<double> times;
    static const QRegularExpression runTime(QStringLiteral(R"(Run Time: real ([0-9.]+))"));
    auto matches = runTime.globalMatch(QString::fromUtf8(shell.readAllStandardOutput()));
    while (matches.hasNext())
        times << matches.next().captured(1).toDouble() * 1000.0;
    return times;
}

// The hearing agenda as "Visualizar Formulário" makes it: by city, date and time, the
// hearing grid's fields under their default titles.
ListingInputs agendaInputs() {
    ListingInputs inputs;
    for (const QString& id : TitleCatalogue::hearingGridIds())
        inputs.columns.append({TitleCatalogue::byId(id)->field, TitleCatalogue::byId(id)->defaultTitle});
    return inputs;
}

// --pdf-only: the agenda of every record written as the report window writes it, then
// printed to agenda.pdf as " Imprimir" prints it, in a process of its own so that the
// peak memory is the printing's. Prints "<pdf ms> <peak MB> <pages>".
int agendaPdf(const QString& folder) {
    Connection connection;
    connection.setConnectionString(Connection::startupText(Folders::devolvebarra(folder)));
    connection.open();
    SharedTable table(&connection);
    table.open();
    table.setSort(SearchRules::agendaOrder(ListingOptions::AgendaOrder::City));
    const ListingInputs inputs = agendaInputs();
    const MadeListing made = makeListing(table, inputs, Folders::devolvebarra(folder), kShownRows);
    ListingPages::Outcome outcome;
    const double ms = timed([&] {
        QPdfWriter writer(QDir(folder).filePath(QStringLiteral("agenda.pdf")));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter(&writer);
        outcome = ListingPages(ListingWriter(inputs)).paint(painter, writer, made.records, {}, {});
    });
    out() << ms << ' ' << peakMemoryMB() << ' ' << outcome.pages << Qt::endl;
    return 0;
}

// --ics-only: the hearings of every record exported to agenda.ics as "Exportar Agenda (.ics)"
// does, in a process of its own so that the peak memory is the export's. Prints "<ms> <peak
// MB> <events>".
int agendaIcs(const QString& folder) {
    Connection connection;
    connection.setConnectionString(Connection::startupText(Folders::devolvebarra(folder)));
    connection.open();
    SharedTable table(&connection);
    table.open();
    HearingEvents::Exported exported;
    const double ms = timed([&] {
        RecordReader reader = table.reader(HearingEvents::columns());
        const HearingEvents::Maker maker(Schema::identity(connection.database()), {}, {});
        exported =
            HearingEvents::exportFile(QDir(folder).filePath(QStringLiteral("agenda.ics")), reader, maker);
    });
    out() << ms << ' ' << peakMemoryMB() << ' ' << exported.events << Qt::endl;
    return 0;
}

// Headless Chromium printing a listing file to PDF: its time, the peak memory of its
// largest process, and whether it wrote the file.
struct ChromiumRun {
    double ms = 0;
    long peakMB = 0;
    bool written = false;
};
ChromiumRun chromiumPdf(const QString& htm, const QString& pdf) {
    QFile::remove(pdf);
    QTemporaryDir profile;
    ChromiumRun run;
    run.ms = timed([&] {
        QProcess::execute(
            QStringLiteral("chromium"),
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--no-pdf-header-footer"),
             QStringLiteral("--print-to-pdf=") + pdf, QUrl::fromLocalFile(htm).toString()});
    });
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    run.peakMB = usage.ru_maxrss / 1024;
    run.written = QFileInfo(pdf).size() > 0;
    return run;
}

// Converts copies of a Windows edition's base in `folder`: the median time of three runs.
int convertWindowsBase(const QString& windowsBase, const QString& folder) {
    constexpr int kRuns = 3;
    const QString base = QDir(folder).filePath(QStringLiteral("base.mdb"));
    int records = 0;
    QList<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QFile::remove(base);
        QFile::remove(QDir(folder).filePath(QStringLiteral("base-windows.mdb")));
        if (!QFile::copy(windowsBase, base))
            throw AppError(QStringLiteral("cannot copy %1").arg(windowsBase));
        times << timed([&] { records = WindowsBase::convert(Folders::devolvebarra(folder)).records; });
    }
    out() << QFileInfo(windowsBase).fileName() << ": " << records << " records converted in "
          << QString::number(median(times), 'f', 1) << " ms (median of " << kRuns << ")" << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Only the printing needs fonts and a paint device, and no screen.
    const bool printing = std::any_of(argv, argv + argc, [](const char* arg) {
        return qstrcmp(arg, "--pdf-only") == 0 || qstrcmp(arg, "--prazos-pdf-only") == 0;
    });
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application = printing ? std::make_unique<QGuiApplication>(argc, argv)
                                                             : std::make_unique<QCoreApplication>(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("records"), QStringLiteral("Number of records."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption(
        {QStringLiteral("folder"), QStringLiteral("Folder of the base."), QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("generate-only"), QStringLiteral("Only write the base (used internally, so "
                                                         "that generating does not count in the "
                                                         "peak memory).")});
    parser.addOption({QStringLiteral("windows-base"),
                      QStringLiteral("Only convert a copy of this Windows edition's base.mdb and time it."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("pdf-only"), QStringLiteral("Only print the agenda to a PDF (used internally).")});
    parser.addOption({QStringLiteral("prazos-pdf-only"),
                      QStringLiteral("Only print 100,000 deadlines to a PDF (used internally).")});
    parser.addOption({QStringLiteral("ics-only"),
                      QStringLiteral("Only export the hearings to an .ics file (used internally).")});
    parser.addOption({QStringLiteral("documents-only"),
                      QStringLiteral("Only fill the documents' template for N records (used internally)."),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("djen-only"),
         QStringLiteral("Only fetch, store and match the publications in this base (used internally)."),
         QStringLiteral("CONNECTION")});
    parser.addOption(
        {QStringLiteral("datajud-only"),
         QStringLiteral(
             "Only check the cases' movements of the first records of this base (used internally)."),
         QStringLiteral("CONNECTION")});
    parser.addOption(
        {QStringLiteral("calculos"),
         QStringLiteral("Only time a five-year calculation of 60 installments and show its memory.")});
    parser.addOption({QStringLiteral("andamentos"),
                      QStringLiteral("Records whose movements the \"datajud\" step checks."),
                      QStringLiteral("N"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("publicacoes"),
                      QStringLiteral("Publications the \"djen\" step fetches."), QStringLiteral("N"),
                      QStringLiteral("10000")});
    parser.addOption(
        {QStringLiteral("servidor"),
         QStringLiteral("Run on this server's base (a libpq URI) beside psql: the steps register, "
                        "listing, transfer, backup, send and djen."),
         QStringLiteral("URI")});
    parser.addOption({QStringLiteral("estacoes"),
                      QStringLiteral("With --servidor: this many stations at work at once on its base."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("segundos"), QStringLiteral("How long the stations work."),
                      QStringLiteral("S"), QStringLiteral("120")});
    parser.addOption({QStringLiteral("reinicio"),
                      QStringLiteral("With --estacoes: the server stopped at once (pg_ctl -m immediate) and "
                                     "started again this many seconds in."),
                      QStringLiteral("S")});
    parser.addOption(
        {QStringLiteral("matar"),
         QStringLiteral("With --estacoes: one station's server process killed (kill -9) this many "
                        "seconds in."),
         QStringLiteral("S")});
    parser.addOption({QStringLiteral("estacao"), QStringLiteral("One station's work (used internally)."),
                      QStringLiteral("I")});
    parser.addOption({QStringLiteral("rodada"),
                      QStringLiteral("The run a station works in (used internally)."), QStringLiteral("R")});
    parser.addOption(
        {QStringLiteral("steps"),
         QStringLiteral(
             "The steps to run: register, words, wordindex, deadlines, listing, pdf, ics, documents, "
             "backup, transfer, windows, djen, datajud (and send, on a server)."),
         QStringLiteral("LIST"),
         QStringLiteral("register,words,wordindex,deadlines,listing,pdf,ics,documents,backup,transfer,"
                        "windows,send,djen,datajud")});
    parser.process(*application);
    const int count = parser.value(QStringLiteral("records")).toInt();
    const int publications = parser.value(QStringLiteral("publicacoes")).toInt();
    const QStringList chosen = parser.value(QStringLiteral("steps")).split(u',');
    const auto wanted = [&chosen](const char* step) { return chosen.contains(QString::fromUtf8(step)); };

    QTemporaryDir temporary;
    const QString folder =
        parser.isSet(QStringLiteral("folder")) ? parser.value(QStringLiteral("folder")) : temporary.path();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("base.mdb"));
    try {
        if (parser.isSet(QStringLiteral("windows-base")))
            return convertWindowsBase(parser.value(QStringLiteral("windows-base")), folder);
        if (parser.isSet(QStringLiteral("generate-only"))) {
            generate(path, count);
            return 0;
        }
        if (parser.isSet(QStringLiteral("pdf-only")))
            return agendaPdf(folder);
        if (parser.isSet(QStringLiteral("prazos-pdf-only")))
            return deadlinesPdf(Database::openFile(path), QDir(folder).filePath(QStringLiteral("prazos.pdf")),
                                kPrintedDeadlines);
        if (parser.isSet(QStringLiteral("ics-only")))
            return agendaIcs(folder);
        if (parser.isSet(QStringLiteral("djen-only")))
            return gazetteOnly(parser.value(QStringLiteral("djen-only")), publications);
        if (parser.isSet(QStringLiteral("calculos")))
            return Bench::calculations();
        if (parser.isSet(QStringLiteral("datajud-only")))
            return checkOnly(parser.value(QStringLiteral("datajud-only")),
                             parser.value(QStringLiteral("andamentos")).toInt());
        const int seconds = parser.value(QStringLiteral("segundos")).toInt();
        if (parser.isSet(QStringLiteral("estacao")))
            return Bench::runStation(parser.value(QStringLiteral("servidor")),
                                     parser.value(QStringLiteral("estacao")).toInt(), seconds,
                                     parser.value(QStringLiteral("rodada")));
        if (parser.isSet(QStringLiteral("estacoes"))) {
            Bench::Faults faults;
            if (parser.isSet(QStringLiteral("reinicio")))
                faults.restartAt = parser.value(QStringLiteral("reinicio")).toInt();
            if (parser.isSet(QStringLiteral("matar")))
                faults.killAt = parser.value(QStringLiteral("matar")).toInt();
            return Bench::runStations(parser.value(QStringLiteral("servidor")),
                                      parser.value(QStringLiteral("estacoes")).toInt(), seconds, count,
                                      faults);
        }
        if (parser.isSet(QStringLiteral("documents-only")))
            return Bench::fillDocuments(folder, parser.value(QStringLiteral("documents-only")).toInt());
        if (parser.isSet(QStringLiteral("servidor")))
            return Bench::runOnServer(parser.value(QStringLiteral("servidor")), count, chosen, folder,
                                      publications);
        const auto deadlinesStored = [&] {
            return QFileInfo::exists(path) &&
                   deadlineCount(Database::openFile(path)) == kDeadlinesPerRecord * qint64(count);
        };
        if (storedCount(path) != count || !deadlinesStored()) {
            out() << "Generating " << count << " records and " << kDeadlinesPerRecord * qint64(count)
                  << " deadlines into " << path << " ..." << Qt::endl;
            const double ms = timed([&] {
                QProcess::execute(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--generate-only"), QStringLiteral("--records"),
                                   QString::number(count), QStringLiteral("--folder"), folder});
            });
            out() << "  generated in " << QString::number(ms / 1000.0, 'f', 1) << " s, "
                  << QFileInfo(path).size() / (1024 * 1024) << " MB" << Qt::endl;
        }

        Connection connection;
        connection.setConnectionString(Connection::startupText(Folders::devolvebarra(folder)));
        SharedTable table(&connection);
        GridModel grid(&table, SearchRules::queryGridColumns());
        RecordRule rule;
        table.setRecordPredicate([&rule] { return rule; });

        QList<Step> steps;
        const QString codes = QStringLiteral("SELECT \"Código\" FROM clientes");
        const QString isoDate = QStringLiteral(
            "substr(AGE_DTAAUDIENCIA,7,4)||substr(AGE_DTAAUDIENCIA,4,2)||substr(AGE_DTAAUDIENCIA,1,2)");

        steps.append({QStringLiteral("open the table"),
                      timed([&] {
                          connection.open();
                          table.open();
                          readFirstScreen(grid);
                      }),
                      codes + u';',
                      {}});
        if (wanted("register")) {
            int found = 0;
            for (const QString& typed : {QStringLiteral("J"), QStringLiteral("Jo"), QStringLiteral("Jos")}) {
                const double ms = timed([&] {
                    table.filterBy(
                        SearchRules::wordSearchExpression(QStringLiteral("AGE_NOME LIKE "), typed));
                    found = table.recordCount();
                    readFirstScreen(grid);
                });
                steps.append({QStringLiteral("word search '%1'").arg(typed),
                              ms,
                              codes + QStringLiteral(" WHERE AGE_NOME LIKE '%1%';").arg(typed),
                              {}});
                steps.last().note = QStringLiteral("%1 found").arg(found);
            }
            // A case number searched by its first digits, typed without punctuation, beside the
            // query a user of the shell writes for it, the punctuation taken out on the fly.
            NativeQuery::Statement sample(
                connection.database(), QStringLiteral("SELECT AGE_PROC FROM clientes WHERE \"Código\" = ?"));
            sample.bind(1, count / 2);
            sample.step();
            const QString typedDigits = LegalNumbers::digitsOf(sample.text(0)).left(9);
            const double digitsMs = timed([&] {
                table.filterBy(
                    SearchRules::wordSearchExpression(QStringLiteral("AGE_PROC LIKE "), typedDigits));
                found = table.recordCount();
                readFirstScreen(grid);
            });
            steps.append(
                {QStringLiteral("digits search '%1'").arg(typedDigits), digitsMs,
                 codes + QStringLiteral(" WHERE replace(replace(replace(AGE_PROC, '.', ''), '-', ''), '/', "
                                        "'') LIKE '%1%';")
                             .arg(typedDigits),
                 QStringLiteral("%1 found; case number").arg(found)});
            steps.append({QStringLiteral("filter off"),
                          timed([&] {
                              table.setFiltered(false);
                              readFirstScreen(grid);
                          }),
                          codes + u';',
                          {}});
            table.setFilterText(QString());
            rule =
                RecordRule::range(QStringLiteral("AGE_DTAAUDIENCIA"), QDate(2020, 3, 1), QDate(2020, 3, 31));
            steps.append({QStringLiteral("range filter, one month"),
                          timed([&] {
                              table.setFiltered(true);
                              found = table.recordCount();
                              readFirstScreen(grid);
                          }),
                          codes + QStringLiteral(" WHERE %1 BETWEEN '20200301' AND '20200331';").arg(isoDate),
                          {}});
            steps.last().note = QStringLiteral("%1 found").arg(found);
            rule = RecordRule::acceptAll();
            table.setFiltered(false);
            steps.append({QStringLiteral("order by AGE_CIDADE"),
                          timed([&] {
                              table.setSort(QStringLiteral("AGE_CIDADE ASC"));
                              readFirstScreen(grid);
                          }),
                          codes + QStringLiteral(" ORDER BY AGE_CIDADE;"),
                          {}});
            steps.append({QStringLiteral("order by AGE_DTAAUDIENCIA"),
                          timed([&] {
                              table.setSort(QStringLiteral("AGE_DTAAUDIENCIA ASC"));
                              readFirstScreen(grid);
                          }),
                          codes + QStringLiteral(" ORDER BY %1;").arg(isoDate),
                          {}});
            steps.append(
                {QStringLiteral("move to the last record"),
                 timed([&] {
                     table.last();
                     table.fieldText(QStringLiteral("AGE_NOME"));
                 }),
                 QStringLiteral(
                     "SELECT * FROM clientes WHERE \"Código\" = (SELECT max(\"Código\") FROM clientes);"),
                 {}});
        }
        if (wanted("deadlines")) {
            steps += deadlineSteps(connection.database(), count);
            steps += weekSteps(connection.database());
        }
        // "Pesquisar em tudo", and the word index built anew as an upgrade builds it, beside the
        // shell rebuilding the same index the fastest way it can.
        QList<Measured> wordSearches;
        double indexBuildMs = 0;
        double shellRebuildMs = 0;
        QString indexSize;
        if (wanted("words")) {
            wordSearches = timeWordSearches(table, connection.database(), [&](const QStringList& statements) {
                return shellTimes(path, statements);
            });
            indexSize = wordIndexSize(connection.database());
        }
        if (wanted("wordindex")) {
            indexBuildMs = wordIndexBuildMs(connection.database());
            shellRebuildMs = timed([&] {
                QProcess shell;
                shell.start(QStringLiteral("sqlite3"), {path});
                shell.waitForStarted();
                shell.write(QStringLiteral("BEGIN;\nINSERT INTO %1(%1) VALUES('rebuild');\nROLLBACK;\n")
                                .arg(WordIndex::kTable)
                                .toUtf8());
                shell.closeWriteChannel();
                shell.waitForFinished(-1);
            });
        }
        const long registerPeak = peakMemoryMB();
        table.setSort(QString());
        constexpr int kListingRuns = 3;
        if (wanted("listing")) {
            // As "Visualizar Relatório" makes it: the table walked from first to last, the
            // listing file and the part the screen shows written, the progress shown.
            steps.append({QStringLiteral("listing of every record"),
                          medianOfRuns(kListingRuns,
                                       [&] {
                                           makeListing(table, listingInputs(), Folders::devolvebarra(folder),
                                                       kShownRows);
                                       }),
                          QStringLiteral(".mode html\n.once %1\nSELECT %2 FROM clientes;\n.mode list")
                              .arg(QDir(folder).filePath(QStringLiteral("shell.htm")), listingColumnsSql()),
                          {},
                          kListingRuns});
            steps.last().note =
                QStringLiteral("%1 MB, median of %2")
                    .arg(QFileInfo(QDir(folder).filePath(QStringLiteral("temp.htm"))).size() / (1024 * 1024))
                    .arg(kListingRuns);
        }
        const long listingPeak = peakMemoryMB();

        // The agenda printed to PDF, in a process of its own, beside Chromium printing the
        // same listing file.
        QStringList pdfFigures;
        ChromiumRun chromium;
        QStringList deadlinePdfFigures;
        if (wanted("pdf")) {
            QProcess printer;
            printer.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--pdf-only"), QStringLiteral("--folder"), folder});
            printer.waitForFinished(-1);
            pdfFigures = QString::fromUtf8(printer.readAllStandardOutput()).simplified().split(u' ');
            QProcess deadlinePrinter;
            deadlinePrinter.start(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--prazos-pdf-only"), QStringLiteral("--folder"), folder});
            deadlinePrinter.waitForFinished(-1);
            deadlinePdfFigures =
                QString::fromUtf8(deadlinePrinter.readAllStandardOutput()).simplified().split(u' ');
            chromium = chromiumPdf(QDir(folder).filePath(QStringLiteral("temp.htm")),
                                   QDir(folder).filePath(QStringLiteral("agenda-chromium.pdf")));
        }

        // The hearings exported to a calendar file, in a process of its own.
        QStringList icsFigures;
        if (wanted("ics")) {
            QProcess exporter;
            exporter.start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--ics-only"), QStringLiteral("--folder"), folder});
            exporter.waitForFinished(-1);
            icsFigures = QString::fromUtf8(exporter.readAllStandardOutput()).simplified().split(u' ');
        }

        // A Word template filled for many records, in a process of its own; then for a few, with
        // their PDFs, beside LibreOffice converting the same documents.
        constexpr int kDocuments = 10000;
        constexpr int kPdfDocuments = 100;
        QStringList documentFigures;
        PdfFigures documentPdfs;
        if (wanted("documents")) {
            QProcess filler;
            filler.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--documents-only"), QString::number(kDocuments),
                          QStringLiteral("--folder"), folder});
            filler.waitForFinished(-1);
            documentFigures = QString::fromUtf8(filler.readAllStandardOutput()).simplified().split(u' ');
            documentPdfs = documentsToPdf(table, folder, kPdfDocuments);
        }

        // The backup against the shell's ".backup", which the shell's timer does not time:
        // its whole run is timed instead, process start included.
        const QString copyPath = QDir(folder).filePath(QStringLiteral("copia.mdb"));
        const QString shellCopyPath = QDir(folder).filePath(QStringLiteral("copia-shell.mdb"));
        constexpr int kBackupRuns = 3;
        QList<double> backupTimes;
        QList<double> shellBackupTimes;
        for (int run = 0; run < kBackupRuns && wanted("backup"); ++run) {
            QFile::remove(copyPath);
            backupTimes << timed([&] { DatabaseBackup::copy(connection.database(), copyPath); });
            QFile::remove(shellCopyPath);
            shellBackupTimes << timed([&] {
                QProcess::execute(QStringLiteral("sqlite3"),
                                  {path, QStringLiteral(".backup '%1'").arg(shellCopyPath)});
            });
        }
        const double backupMs = median(backupTimes);
        const double shellBackupMs = median(shellBackupTimes);
        QFile::remove(copyPath);
        QFile::remove(shellCopyPath);

        // "<<" of an old data packet into an empty base beside the shell's import of the same
        // rows from a CSV file into an empty base of the same table.
        const QString packetPath = QDir(folder).filePath(QStringLiteral("Agenda.xml"));
        const QString csvPath = QDir(folder).filePath(QStringLiteral("agenda.csv"));
        const QString keyedCsvPath = QDir(folder).filePath(QStringLiteral("agenda-chaves.csv"));
        if (wanted("transfer") || wanted("windows"))
            writeTransferSources(count, packetPath, csvPath, keyedCsvPath);
        const QString transferFolder = QDir(folder).filePath(QStringLiteral("transfer"));
        const auto emptyBase = [](const QString& folderPath, bool withIndexes = true) {
            QDir().mkpath(folderPath);
            const QString base = QDir(folderPath).filePath(QStringLiteral("base.mdb"));
            QFile::remove(base);
            Schema::create(Database::openFile(base, true), withIndexes);
            return base;
        };
        double loadMs = 0;
        double transferMs = 0;
        double importMs = 0;
        double conversionMs = 0;
        double keyedImportMs = 0;
        if (wanted("transfer")) {
            emptyBase(transferFolder);
            Connection transferConnection;
            transferConnection.setConnectionString(
                Connection::startupText(Folders::devolvebarra(transferFolder)));
            transferConnection.open();
            TransferSource source;
            loadMs = timed([&] {
                source.load(TransferSource::File::Packet, packetPath, {});
                source.orderByNumber();
            });
            transferMs = timed([&] { transferAll(source, transferConnection.database(), {}); });
            transferConnection.close();
        }
        QStringList columnNames;
        for (int column = 1; column < Columns::count(); ++column)
            columnNames << Columns::quoted(Columns::at(column).name);
        QStringList keyedNames = columnNames;
        for (const QString& key : Schema::keyColumns())
            keyedNames << Columns::quoted(key);
        // The shell importing rows into an empty base: a plain one, or, building the same end
        // state as "<<" the fastest way it can, the rows with their keys into the table without
        // indexes, then the same indexes made.
        const auto shellImport = [&](const QStringList& names, const QString& csv, bool thenIndexes = false) {
            const QString base = emptyBase(QDir(folder).filePath(QStringLiteral("import")), !thenIndexes);
            QString sql = QStringLiteral("CREATE TEMP TABLE importada(%1);\n.import --csv '%2' importada\n"
                                         "INSERT INTO clientes (%1) SELECT * FROM importada;\n")
                              .arg(names.join(u','), csv);
            if (thenIndexes) {
                // The word index too: kept by the same triggers, filled once.
                NativeQuery::Statement indexes(
                    Database::openFile(emptyBase(QDir(folder).filePath(QStringLiteral("indexada")))),
                    QStringLiteral(
                        "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS "
                        "NOT NULL"));
                while (indexes.step())
                    sql += indexes.text(0) + QStringLiteral(";\n");
                sql += QStringLiteral("INSERT INTO %1(%1) VALUES('rebuild');\n").arg(WordIndex::kTable);
            }
            return timed([&] {
                QProcess shell;
                shell.start(QStringLiteral("sqlite3"), {base});
                shell.waitForStarted();
                shell.write(sql.toUtf8());
                shell.closeWriteChannel();
                shell.waitForFinished(-1);
            });
        };
        if (wanted("transfer") || wanted("windows"))
            importMs = shellImport(columnNames, csvPath);

        // Writing the records of a converted Windows base, as the conversion does while it
        // reads them, beside the same shell import.
        const QString convertedPath = QDir(folder).filePath(QStringLiteral("convertida.mdb"));
        QFile::remove(convertedPath);
        if (wanted("windows"))
            conversionMs = timed([&] {
                QList<int> everyColumn(Columns::count());
                std::iota(everyColumn.begin(), everyColumn.end(), 0);
                RecordReader reader = table.reader(everyColumn);
                WindowsBase::NewBase converted(convertedPath);
                QStringList values;
                while (reader.next(values))
                    converted.add(values);
                converted.finish(reader.count());
            });
        QFile::remove(convertedPath);
        if (wanted("transfer") || wanted("windows"))
            keyedImportMs = shellImport(keyedNames, keyedCsvPath, true);

        // The office's publications fetched, stored and matched, in a process of its own.
        GazetteFigures gazette;
        if (wanted("djen"))
            gazette = runGazette(Connection::startupText(Folders::devolvebarra(folder)), publications);

        // The cases' movements: a record's opened among thirty for every record, then many
        // records checked against a local index.
        OpenFigures movementsOpened;
        CheckFigures movementsChecked;
        if (wanted("datajud")) {
            movementsOpened = openRecords(Database::openFile(path), 30);
            movementsChecked = runCheck(Connection::startupText(Folders::devolvebarra(folder)),
                                        parser.value(QStringLiteral("andamentos")).toInt());
        }

        QStringList statements;
        for (const Step& step : steps)
            for (int run = 0; run < step.runs && !step.toolStatement.isEmpty(); ++run)
                statements << step.toolStatement;
        const QList<double> shell = shellTimes(path, statements);
        out() << Qt::endl
              << "Velmora benchmark, " << count << " records (" << QFileInfo(path).size() / (1024 * 1024)
              << " MB file)" << Qt::endl;
        printHeader(QStringLiteral("sqlite3"));
        qsizetype nextShellTime = 0;
        for (int i = 0; i < steps.size(); ++i) {
            double shellMs = 0.0;
            if (!steps[i].toolStatement.isEmpty()) {
                shellMs = median(shell.mid(nextShellTime, steps[i].runs));
                nextShellTime += steps[i].runs;
            }
            printRow(steps[i].name, steps[i].ms, shellMs, steps[i].note);
        }
        if (pdfFigures.size() == 3)
            printRow(QStringLiteral("agenda to PDF"), pdfFigures[0].toDouble(), chromium.ms,
                     QStringLiteral(
                         "%1 pages; peak %2 MB; beside: headless Chromium printing temp.htm, peak %3 MB%4")
                         .arg(pdfFigures[2], pdfFigures[1])
                         .arg(chromium.peakMB)
                         .arg(chromium.written ? QString() : QStringLiteral(", which wrote no PDF")));
        if (deadlinePdfFigures.size() == 3)
            printRow(QStringLiteral("deadlines to PDF"), deadlinePdfFigures[0].toDouble(), 0,
                     QStringLiteral("%L1 deadlines by due date, as Prazos da Semana prints them; peak %2 MB")
                         .arg(deadlinePdfFigures[2].toLongLong())
                         .arg(deadlinePdfFigures[1]));
        if (icsFigures.size() == 3)
            printRow(QStringLiteral("hearings to .ics"), icsFigures[0].toDouble(), 0,
                     QStringLiteral("%1 events, %2 MB; peak %3 MB; no other tool")
                         .arg(icsFigures[2])
                         .arg(QFileInfo(QDir(folder).filePath(QStringLiteral("agenda.ics"))).size() /
                              (1024 * 1024))
                         .arg(icsFigures[1]));
        for (const Measured& search : wordSearches)
            printRow(search.name, search.ms, search.toolMs, search.note);
        if (wanted("words"))
            out() << "the " << indexSize << Qt::endl;
        if (wanted("wordindex"))
            printRow(
                QStringLiteral("word index built anew"), indexBuildMs, shellRebuildMs,
                QStringLiteral("as an upgrade builds it, rolled back; shell: 'rebuild' of the same index"));
        if (documentFigures.size() == 5)
            printRow(
                QStringLiteral("fill .docx, %1 records").arg(documentFigures[2]),
                documentFigures[0].toDouble(), 0,
                QStringLiteral("%1 documents a second, %2 MB written; peak %3 MB; %4 ms of processor "
                               "(the process's and the system's); no other tool")
                    .arg(documentFigures[2].toDouble() * 1000.0 / documentFigures[0].toDouble(), 0, 'f', 0)
                    .arg(documentFigures[3], documentFigures[1])
                    .arg(documentFigures[4].toDouble(), 0, 'f', 0));
        else if (wanted("documents"))
            printRow(QStringLiteral("fill .docx"), 0, 0,
                     QStringLiteral("not run: LibreOffice Writer is not installed, or the filling failed"));
        if (documentPdfs.pdfs > 0)
            printRow(QStringLiteral("  and PDF, %1 records").arg(documentPdfs.pdfs), documentPdfs.ms,
                     documentPdfs.libreOfficeMs,
                     QStringLiteral(
                         "filled and converted; beside: soffice --convert-to pdf of the same documents"));
        if (wanted("backup"))
            printRow(QStringLiteral("backup (checked copy)"), backupMs, shellBackupMs,
                     QStringLiteral("shell: .backup; median of %1").arg(kBackupRuns));
        if (wanted("transfer")) {
            printRow(QStringLiteral("transfer \"<<\" of a packet"), transferMs, keyedImportMs,
                     QStringLiteral("shell: .import of the records with their keys into the table without "
                                    "indexes, then the same indexes made, the word index's included; reading "
                                    "the packet took %1 ms more")
                         .arg(loadMs, 0, 'f', 0));
            printRow(QStringLiteral("  beside a plain import"), transferMs, importMs,
                     QStringLiteral("shell: .import of the record columns alone, no keys, no indexes"));
        }
        if (wanted("windows"))
            printRow(QStringLiteral("Windows base: write"), conversionMs, keyedImportMs,
                     QStringLiteral("new base with indexes, counted and checked; shell: as for \"<<\""));
        if (gazette.ran)
            printGazette(gazette,
                         median(shellTimes(path, QStringList(3, matchStatement(gazette.sampleDigits)))),
                         QStringLiteral("sqlite3"));
        if (movementsOpened.ran || movementsChecked.ran)
            printMovements(
                movementsChecked, movementsOpened,
                median(shellTimes(path, QStringList(5, openStatement(movementsOpened.sampleRecord)))));
        out() << "peak memory: " << registerPeak << " MB before the listing, " << listingPeak
              << " MB after it, " << peakMemoryMB() << " MB after the transfer" << Qt::endl;
    } catch (const AppError& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
