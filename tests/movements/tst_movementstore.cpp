// A check of every case's movements against an index of the test's own, stored in a base file
// and (run as tst_movementstore_servidor) in a server base as a member of staff: a case's past
// kept as seen at its first check, only what DataJud added since new at the next, each movement
// once across checks while the repeats the court sent inside one hit stay, the instance of each,
// when each case was last asked and why it failed, records without a number that can be asked
// counted, movements marked seen in the history, and the tables carried when a base is copied.

#include "common/apperror.h"
#include "data/changewatcher.h"
#include "data/connection.h"
#include "data/historywriter.h"
#include "data/schema.h"
#include "history/historyreader.h"
#include "movements/daychecklock.h"
#include "movements/movementcheck.h"
#include "movements/movementtables.h"
#include "storage/nativequery.h"
#include "testdatajud.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/datajud/");
const QString kCase = QStringLiteral("1001234-88.2023.8.26.0100");
const QString kDigits = QStringLiteral("10012348820238260100");
const QString kLabourCase = QStringLiteral("1000567-04.2020.5.02.0011");

QMap<QString, QString> record(const QString& name, const QString& number, const QString& lawyer = {}) {
    return {{QStringLiteral("AGE_NOME"), name},
            {QStringLiteral("AGE_PROC"), number},
            {QStringLiteral("AGE_ADV"), lawyer}};
}

QStringList namesOf(const QList<MovementStore::Listed>& listed) {
    QStringList names;
    for (const MovementStore::Listed& movement : listed)
        names << movement.instance + u' ' + movement.shownName();
    return names;
}

} // namespace

class TestMovementStore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatajud> m_index;
    std::unique_ptr<MovementCheck> m_check;

    MovementCheckResult check(const Database& db, const QList<qint64>& only = {}) {
        QSignalSpy finished(m_check.get(), &MovementCheck::finished);
        if (!m_check->start(db, only))
            return {};
        if (!finished.wait(30000))
            return {};
        return finished.at(0).at(0).value<MovementCheckResult>();
    }

  private slots:
    void init() {
        m_index = std::make_unique<TestDatajud>();
        QVERIFY2(m_index->failure().isEmpty(), qPrintable(m_index->failure()));
        m_check = std::make_unique<MovementCheck>();
        DatajudSettings settings;
        settings.address = QUrl(m_index->address());
        settings.key = TestDatajud::key();
        settings.intervalMs = 0;
        m_check->client().setSettings(settings);
        m_check->client().setWait([](int) { return 0; });
        m_check->setClock(Clock::fixedAt(QDate(2025, 3, 20)));
    }
    void cleanup() {
        m_check.reset();
        m_index.reset();
    }

    // The first check keeps a case's past as seen; the next brings only what DataJud added
    // since, unseen; the repeats the court sent stay and nothing is stored twice.
    void onlyWhatMovedIsNew() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Ana Paula Ferreira"), kCase),
                        record(QStringLiteral("Bruno Costa"), QStringLiteral("123/2020")),
                        record(QStringLiteral("Carla Dias"), QString())});
        const Database db = env.openBase();
        m_index->setHits(QStringLiteral("tjsp"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));

        MovementCheckResult result = check(db);
        QVERIFY2(result.completed(), qPrintable(result.failure));
        QCOMPARE(result.cases, 1);
        QCOMPARE(result.answered, 1);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(result.added, 0);
        QCOMPARE(result.earlier, 10);
        QCOMPARE(MovementStore::unseenCount(db), 0);

        const qint64 ana = 1;
        QList<MovementStore::Listed> listed = MovementStore::ofRecord(db, ana);
        QCOMPARE(listed.size(), 10);
        // Newest first, each with its instance; the court's repeat kept.
        QCOMPARE(namesOf(listed).first(), QStringLiteral("G2 Provimento em Parte"));
        QCOMPARE(namesOf(listed).count(QStringLiteral("G1 Decurso de Prazo")), 2);
        QVERIFY(namesOf(listed).contains(QStringLiteral("G1 Movimento 14732")));
        for (int i = 1; i < listed.size(); ++i)
            QVERIFY(listed.at(i - 1).when >= listed.at(i).when);

        std::optional<MovementStore::CaseSummary> summary = MovementStore::summaryOf(db, ana);
        QVERIFY(summary);
        QCOMPARE(summary->className, QStringLiteral("Procedimento Comum Cível"));
        QCOMPARE(summary->division, QStringLiteral("1ª Vara Cível - Foro Central Cível"));
        QCOMPARE(summary->instances, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
        QCOMPARE(summary->hits, 2);
        QVERIFY(summary->askedAt.isValid());
        QVERIFY(summary->failure.isEmpty());

        // DataJud adds two movements to the G2 hit: only they are new.
        QJsonArray hits = m_index->hits(QStringLiteral("tjsp"));
        QJsonObject g2 = hits.at(1).toObject();
        QJsonObject source = g2.value(QLatin1String("_source")).toObject();
        QJsonArray movements = source.value(QLatin1String("movimentos")).toArray();
        movements.append(TestDatajud::movement(12265, QStringLiteral("Expedida/certificada"),
                                               QStringLiteral("2024-05-10T10:00:00.000Z")));
        movements.append(TestDatajud::movement(1051, QStringLiteral("Decurso de Prazo"),
                                               QStringLiteral("2023-04-20T15:37:43.000Z")));
        source.insert(QStringLiteral("movimentos"), movements);
        g2.insert(QStringLiteral("_source"), source);
        hits.replace(1, g2);
        m_index->setHits(QStringLiteral("tjsp"), hits);

        result = check(db);
        QVERIFY2(result.completed(), qPrintable(result.failure));
        QCOMPARE(result.added, 2);
        QCOMPARE(result.earlier, 0);
        QCOMPARE(MovementStore::ofRecord(db, ana).size(), 12);
        int more = -1;
        const QList<MovementStore::Unseen> unseen =
            MovementStore::unseen(db, LawyerNames::Choice::everyone(), 100, &more);
        QCOMPARE(unseen.size(), 2);
        QCOMPARE(more, 0);
        QCOMPARE(unseen.at(0).movement.shownName(), QStringLiteral("Expedida/certificada"));
        QCOMPARE(unseen.at(0).movement.hint, DeadlineHint::Intimation);
        QCOMPARE(unseen.at(0).name, QStringLiteral("Ana Paula Ferreira"));
        QCOMPARE(unseen.at(0).caseNumber, kCase);
        // The same movement in another instance is another movement.
        QCOMPARE(unseen.at(1).movement.instance, QStringLiteral("G2"));
        QCOMPARE(unseen.at(1).movement.shownName(), QStringLiteral("Decurso de Prazo"));

        // A third check with nothing new adds nothing.
        result = check(db);
        QCOMPARE(result.added, 0);
        QCOMPARE(MovementStore::ofRecord(db, ana).size(), 12);
    }

    // Records sharing a case number are asked once and each gets the movements; a case that
    // fails says why and when, and keeps what it had.
    void sharedNumbersAndFailures() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Ana"), kCase),
                        record(QStringLiteral("Ana (recurso)"), kDigits),
                        record(QStringLiteral("Davi"), kLabourCase)});
        const Database db = env.openBase();
        m_index->setHits(QStringLiteral("tjsp"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));
        m_index->setHits(QStringLiteral("trt2"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("sem-movimentos.json")));
        MovementCheckResult result = check(db);
        QVERIFY2(result.completed(), qPrintable(result.failure));
        QCOMPARE(result.cases, 2);
        QCOMPARE(result.records, 3);
        QCOMPARE(m_index->requests().size(), 2);
        QCOMPARE(MovementStore::ofRecord(db, 1).size(), 10);
        QCOMPARE(MovementStore::ofRecord(db, 2).size(), 10);
        QVERIFY(MovementStore::ofRecord(db, 3).isEmpty());
        QCOMPARE(MovementStore::summaryOf(db, 3)->division,
                 QStringLiteral("11ª Vara do Trabalho de São Paulo"));

        for (int i = 0; i < 5; ++i)
            m_index->queue({TestDatajud::Fault::Kind::Status, "500"});
        result = check(db, {1});
        QVERIFY(result.completed());
        QCOMPARE(result.failed.size(), 1);
        const MovementStore::CaseSummary failed = *MovementStore::summaryOf(db, 1);
        QVERIFY2(failed.failure.startsWith(QStringLiteral("O DataJud está com falhas")),
                 qPrintable(failed.failure));
        QCOMPARE(failed.className, QStringLiteral("Procedimento Comum Cível"));
        QVERIFY(failed.askedAt >= failed.answeredAt);
        QCOMPARE(MovementStore::ofRecord(db, 1).size(), 10);
        // Only record 2 was not asked again: it keeps its last answer.
        QVERIFY(MovementStore::summaryOf(db, 2)->failure.isEmpty());
    }

    // A hostile answer keeps what is well formed: the good movement stored, the odd one set
    // aside with the case, said where and why, and counted in the check's message; the case is
    // followed on as any other.
    void hostileAnswerKeepsWhatIsWellFormed() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Eva"), QStringLiteral("1002345-10.2023.8.26.0100"))});
        const Database db = env.openBase();
        m_index->setHits(QStringLiteral("tjsp"), {});
        m_index->queue({TestDatajud::Fault::Kind::Answer,
                        TestDatajud::fileBytes(kFixtures + QStringLiteral("hostil.json"))});
        const MovementCheckResult result = check(db);
        QVERIFY(result.completed());
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(result.setAside, 1);
        QVERIFY2(result.summary().contains(
                     QStringLiteral("1 andamento(s) ou resultado(s) malformados foram postos de lado")),
                 qPrintable(result.summary()));
        QCOMPARE(MovementStore::ofRecord(db, 1).size(), 1);
        const MovementStore::CaseSummary summary = *MovementStore::summaryOf(db, 1);
        QVERIFY(summary.failure.isEmpty());
        QCOMPARE(summary.setAsideTotal, 1);
        QCOMPARE(summary.setAside,
                 QStringList{QStringLiteral(
                     "página 1, resultado 1, movimento 2: o campo \"codigo\" não é um número inteiro.")});
    }

    // Seeing movements is this user's, once, and the record's history says which.
    void seenMovementsInTheHistory() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Ana"), kCase)});
        const Database db = env.openBase();
        m_index->setHits(QStringLiteral("tjsp"),
                         {TestDatajud::hit(kDigits, QStringLiteral("TJSP"), QStringLiteral("G1"), {}, 1)});
        QVERIFY(check(db).completed());
        m_index->setHits(QStringLiteral("tjsp"),
                         {TestDatajud::hit(kDigits, QStringLiteral("TJSP"), QStringLiteral("G1"),
                                           {TestDatajud::movement(219, QStringLiteral("Procedência"),
                                                                  QStringLiteral("2025-03-18T13:00:00Z")),
                                            TestDatajud::movement(11010, QStringLiteral("Mero expediente"),
                                                                  QStringLiteral("2025-03-01T13:00:00Z"))},
                                           1)});
        QCOMPARE(check(db).added, 2);
        const QList<MovementStore::Unseen> unseen =
            MovementStore::unseen(db, LawyerNames::Choice::everyone(), 100);
        QCOMPARE(unseen.size(), 2);
        const QDateTime now(QDate(2025, 3, 20), QTime(10, 0));
        QCOMPARE(MovementStore::markSeen(db, {unseen.at(0).movement.id, unseen.at(1).movement.id}, now), 2);
        QCOMPARE(MovementStore::markSeen(db, {unseen.at(0).movement.id}, now), 0);
        QCOMPARE(MovementStore::unseenCount(db), 0);

        QVector<History::Event> seen;
        for (const History::Event& event : History::ofRecord(db, 1))
            if (event.actionName == MovementTables::kSeenEvent)
                seen << event;
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).after.value(QStringLiteral("andamentos")), QStringLiteral("2"));
        const QString lines = seen.at(0).after.value(QStringLiteral("lidos"));
        QVERIFY2(lines.contains(QStringLiteral("Procedência")) &&
                     lines.contains(QStringLiteral("Mero expediente")),
                 qPrintable(lines));
    }

    // The movements of a base copied elsewhere (a server's base into a file, a file sent to a
    // server) come with it, seen or not, each once.
    void tablesAreCopiedWithTheBase() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Ana"), kCase)});
        const Database from = env.openBase();
        m_index->setHits(QStringLiteral("tjsp"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));
        QVERIFY(check(from).completed());

        const Database to = Database::openFile(env.root() + QStringLiteral("copia.mdb"), true);
        Schema::create(to);
        QCOMPARE(MovementTables::copyRows(from, to), 10);
        QCOMPARE(namesOf(MovementStore::ofRecord(to, 1)), namesOf(MovementStore::ofRecord(from, 1)));
        QCOMPARE(MovementStore::summaryOf(to, 1)->className, QStringLiteral("Procedimento Comum Cível"));
        QCOMPARE(MovementTables::copyRows(from, to), 0);
    }

    // One station at a time does the day's check: the office's lock (an advisory lock on a
    // server, a lock file beside a shared base) refuses a second station while the first holds
    // it, and is free again once it lets go or goes away; the day done is seen by every station.
    void oneStationChecksTheDay() {
        TestEnvironment env;
        env.install();
        const Database first = env.openBase();
        Database second = env.openBase();
        const QString folder = env.databaseFolder();
        std::unique_ptr<DayCheckLock> held = DayCheckLock::tryTake(first, folder);
        QVERIFY(held);
        QVERIFY(!DayCheckLock::tryTake(second, folder));
        if (!TestEnvironment::onServer())
            QCOMPARE(DayCheckLock::holder(folder), History::stationName());
        MovementStore::dayChecked(first, QDate(2025, 3, 20), QDateTime(QDate(2025, 3, 20), QTime(8, 0)),
                                  QDateTime(QDate(2025, 3, 20), QTime(8, 5)));
        held.reset();
        QCOMPARE(MovementStore::lastDayChecked(second), QDate(2025, 3, 20));

        std::unique_ptr<DayCheckLock> taken = DayCheckLock::tryTake(second, folder);
        QVERIFY(taken);
        QVERIFY(!DayCheckLock::tryTake(first, folder));
        if (TestEnvironment::onServer()) {
            // A station whose connection is gone leaves the lock to the others.
            second.close();
            QTRY_VERIFY(DayCheckLock::tryTake(first, folder) != nullptr);
        }
    }

    // What one station stores, the others are told of, to read it again.
    void otherStationsSeeWhatCame() {
        TestEnvironment env;
        env.install();
        env.addRecords({record(QStringLiteral("Ana"), kCase)});
        Connection other;
        other.setConnectionString(env.connectionText());
        other.open();
        ChangeWatcher watcher(&other);
        QSignalSpy changed(&watcher, &ChangeWatcher::changedElsewhere);
        const auto moved = [&changed] {
            return std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& signal) {
                return signal.value(0).toString() == MovementTables::part().name();
            });
        };
        watcher.startWatching();
        QVERIFY(!moved());
        m_index->setHits(QStringLiteral("tjsp"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));
        QVERIFY(check(env.openBase()).completed());
        QTRY_VERIFY((watcher.look(), moved()));
    }

    // A base made before the movements gets their tables when it is opened, whichever steps
    // before them it has.
    void olderBaseIsUpgraded() {
        if (TestEnvironment::onServer())
            QSKIP("a server's schema is brought up to date by velmora-install --servidor");
        TestEnvironment env;
        env.install();
        {
            const Database db = env.openBase();
            for (const QString& table : MovementTables::tables())
                NativeQuery::exec(db, QStringLiteral("DROP TABLE %1").arg(table));
            NativeQuery::exec(db, QStringLiteral("PRAGMA user_version = 10"));
        }
        Connection connection;
        connection.setConnectionString(env.connectionText());
        connection.open();
        const Database db = connection.database();
        QCOMPARE(NativeQuery::integers(db, QStringLiteral("PRAGMA user_version"), {}).value(0),
                 Schema::currentVersion());
        QVERIFY(MovementTables::present(db));
        // Run again over tables already there, nothing changes.
        MovementTables::create(db);
        QVERIFY(MovementStore::ofRecord(db, 1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMovementStore)
#include "tst_movementstore.moc"
