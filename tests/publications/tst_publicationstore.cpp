// The office's lawyers and publications as the base keeps them, on a base file and (run as
// tst_publicationstore_servidor) on a server as a member of staff: each communication stored
// once by id and by hash, a fetch stored whole or not at all, states kept over a reopen, the
// court's cancellations, the record found by the case number's digits, a record made from a
// publication or chosen for it, a hearing written into its record, an older base upgraded, and
// both tables carried when a base is copied.

#include "common/apperror.h"
#include "data/connection.h"
#include "data/schema.h"
#include "publications/officelawyers.h"
#include "publications/publicationstore.h"
#include "publications/publicationtables.h"
#include "storage/nativequery.h"
#include "testenvironment.h"

#include <QTest>

namespace {

using namespace PublicationStore;

const OfficeLawyer kMaria{QStringLiteral("Maria Aparecida Souza"),
                          OabRegistration::from(QStringLiteral("123456"), QStringLiteral("SP"))};
const OfficeLawyer kJoao{QStringLiteral("João Batista Araújo"),
                         OabRegistration::from(QStringLiteral("98765"), QStringLiteral("RJ"))};
const QString kCase = QStringLiteral("10012345620248260100");
const QDateTime kNow(QDate(2025, 3, 20), QTime(9, 30));

Publication publication(qint64 id, const QString& digits = kCase,
                        const QList<OfficeLawyer>& lawyers = {kMaria}) {
    Publication made;
    made.id = id;
    made.hash = QStringLiteral("hash-%1").arg(id);
    made.availableOn = QDate(2025, 3, 10).addDays(id % 7);
    made.court = QStringLiteral("TJSP");
    made.kind = QStringLiteral("Intimação");
    made.organ = QStringLiteral("2ª Vara Cível de Campinas");
    made.className = QStringLiteral("PROCEDIMENTO COMUM CÍVEL");
    made.text = QStringLiteral("Intimação nº %1.\nManifeste-se em 5 dias.").arg(id);
    made.caseDigits = digits;
    made.recipients = {{QStringLiteral("Ana Paula Ferreira"), QStringLiteral("A")},
                       {QStringLiteral("Construtora Alvorada Ltda."), QStringLiteral("P")}};
    for (const OfficeLawyer& lawyer : lawyers) {
        made.lawyers.append({lawyer.name.toUpper(), lawyer.oab});
        made.officeLawyers.append(lawyer.oab);
    }
    return made;
}

QList<qint64> idsOf(const QList<Listed>& listed) {
    QList<qint64> ids;
    for (const Listed& each : listed)
        ids << each.id;
    return ids;
}

QString stateOf(const Database& db, qint64 id) {
    const std::optional<Detail> detail = read(db, id);
    return detail ? detail->state : QString();
}

void addLawyers(const Database& db) {
    OfficeLawyers::add(db, kMaria.name, QStringLiteral("123.456"), QStringLiteral("SP"));
    OfficeLawyers::add(db, kJoao.name, QStringLiteral("098765"), QStringLiteral("rj"));
}

} // namespace

class TestPublicationStore : public QObject {
    Q_OBJECT

  private slots:
    void lawyersAreKeptOnceEach() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        addLawyers(db);
        QCOMPARE(OfficeLawyers::lawyers(db).size(), 2);
        QCOMPARE(OfficeLawyers::lawyers(db).at(0).oab.text(), QStringLiteral("98765/RJ"));
        QCOMPARE(OfficeLawyers::lawyers(db).at(1).oab.text(), QStringLiteral("123456/SP"));

        const auto refusal = [&](const QString& name, const QString& number, const QString& state) {
            try {
                OfficeLawyers::add(db, name, number, state);
            } catch (const AppError& error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(
            refusal(QStringLiteral("Outra"), QStringLiteral("0123456"), QStringLiteral("SP")),
            QStringLiteral("A inscrição OAB 123456/SP já está cadastrada entre os advogados do escritório."));
        QCOMPARE(refusal(QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("SP")),
                 QStringLiteral("Informe o nome do advogado."));
        QCOMPARE(refusal(QStringLiteral("Ana"), QStringLiteral("1"), QStringLiteral("XX")),
                 QStringLiteral("Escolha o estado (UF) da inscrição na OAB."));
        QVERIFY(refusal(QStringLiteral("Ana"), QStringLiteral("A12"), QStringLiteral("SP"))
                    .contains(u"não é um número"));
        // The same number in another state is another lawyer.
        QCOMPARE(refusal(QStringLiteral("Homônimo"), QStringLiteral("123456"), QStringLiteral("MG")),
                 QString());
        QCOMPARE(OfficeLawyers::lawyers(db).size(), 3);

        const qint64 id = OfficeLawyers::all(db).at(0).id;
        QVERIFY(OfficeLawyers::remove(db, id));
        QVERIFY(!OfficeLawyers::remove(db, id));
        QCOMPARE(OfficeLawyers::lawyers(db).size(), 2);
    }

    // How far each lawyer's publications have been fetched, and the period asked by default.
    void fetchedThrough_data() {
        QTest::addColumn<QDate>("before"); // invalid: never fetched
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("after");
        const QDate today(2025, 3, 20);
        QTest::newRow("first, the last 30 days")
            << QDate() << today.addDays(-30) << today << today.addDays(-1);
        QTest::newRow("first, an old month") << QDate() << QDate(2024, 1, 1) << QDate(2024, 1, 31) << QDate();
        QTest::newRow("the days after")
            << QDate(2025, 3, 10) << QDate(2025, 3, 11) << today << today.addDays(-1);
        QTest::newRow("overlapping") << QDate(2025, 3, 10) << QDate(2025, 3, 1) << QDate(2025, 3, 15)
                                     << QDate(2025, 3, 15);
        QTest::newRow("leaving a gap")
            << QDate(2025, 3, 10) << QDate(2025, 3, 13) << today << QDate(2025, 3, 10);
        QTest::newRow("earlier days")
            << QDate(2025, 3, 10) << QDate(2025, 2, 1) << QDate(2025, 2, 28) << QDate(2025, 3, 10);
        QTest::newRow("today only") << QDate(2025, 3, 19) << today << today << QDate(2025, 3, 19);
    }
    void fetchedThrough() {
        QFETCH(QDate, before);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, after);
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        addLawyers(db);
        if (before.isValid())
            NativeQuery::exec(
                db,
                QStringLiteral("UPDATE advogados SET buscado_ate = '%1'").arg(before.toString(Qt::ISODate)));
        storeFetch(db, {}, {kMaria.oab}, from, to, QDateTime(QDate(2025, 3, 20), QTime(8, 0)));
        for (const OfficeLawyers::Stored& stored : OfficeLawyers::all(db))
            QCOMPARE(stored.fetchedThrough, stored.lawyer.oab == kMaria.oab ? after : before);
    }

    void defaultPeriod() {
        const QDate today(2025, 3, 20);
        const auto lawyer = [](QDate through) { return OfficeLawyers::Stored{1, kMaria, through}; };
        const auto period = [&](const QList<OfficeLawyers::Stored>& lawyers) {
            const OfficeLawyers::Period made = OfficeLawyers::defaultPeriod(lawyers, today);
            return qMakePair(made.from, made.to);
        };
        QCOMPARE(period({}), qMakePair(today.addDays(-30), today));
        QCOMPARE(period({lawyer(QDate(2025, 3, 15))}), qMakePair(QDate(2025, 3, 16), today));
        QCOMPARE(period({lawyer(QDate(2025, 3, 19))}), qMakePair(today, today));
        QCOMPARE(period({lawyer(QDate(2025, 3, 15)), lawyer(QDate())}), qMakePair(today.addDays(-30), today));
        QCOMPARE(period({lawyer(QDate(2025, 3, 1)), lawyer(QDate(2025, 3, 15))}),
                 qMakePair(QDate(2025, 3, 2), today));
    }

    // Each communication once: the same id again, and another id with the same hash (the same
    // communication republished), are not stored again; the state the office gave stays.
    void storesEachCommunicationOnce() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        Stored stored = storeFetch(db, {publication(1), publication(2), publication(3)}, {kMaria.oab},
                                   kNow.date(), kNow.date(), kNow);
        QCOMPARE(stored.added, 3);
        QCOMPARE(stored.repeated, 0);
        QCOMPARE(changeState(db, {2}, {States::kNew}, States::kRead), 1);

        Publication republished = publication(9);
        republished.hash = publication(3).hash;
        stored = storeFetch(db, {publication(2), publication(4), republished}, {kMaria.oab}, kNow.date(),
                            kNow.date(), kNow);
        QCOMPARE(stored.added, 1);
        QCOMPARE(stored.repeated, 2);
        QCOMPARE(idsOf(list(db, {})), (QList<qint64>{4, 3, 2, 1}));
        QCOMPARE(stateOf(db, 2), States::kRead);

        // Without a hash, a communication is known by its id alone.
        Publication first = publication(20);
        Publication second = publication(21);
        first.hash.clear();
        second.hash.clear();
        QCOMPARE(storeFile(db, {first, second}, kNow).added, 2);

        const std::optional<Detail> detail = read(db, 1);
        QVERIFY(detail);
        QCOMPARE(detail->publication.text, publication(1).text);
        QCOMPARE(detail->publication.recipients.size(), 2);
        QCOMPARE(detail->publication.recipients.at(1).name, QStringLiteral("Construtora Alvorada Ltda."));
        QCOMPARE(detail->publication.recipients.at(1).side, QStringLiteral("P"));
        QCOMPARE(detail->publication.lawyers.at(0).oab, kMaria.oab);
        QCOMPARE(detail->publication.officeLawyers, QList<OabRegistration>{kMaria.oab});
        QCOMPARE(detail->publication.organ, QStringLiteral("2ª Vara Cível de Campinas"));
        QCOMPARE(detail->storedAt, kNow);
        QCOMPARE(detail->state, States::kNew);
    }

    // A fetch the base cannot store whole stores nothing, and the lawyers are not counted as
    // fetched: the next fetch brings the same publications again.
    void failedStoreStoresNothing() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        addLawyers(db);
        Publication broken = publication(3);
        broken.availableOn = QDate(); // refused by the base: a publication has its day
        try {
            storeFetch(db, {publication(1), publication(2), broken}, {kMaria.oab}, kNow.date().addDays(-5),
                       kNow.date(), kNow);
            QFAIL("stored");
        } catch (const AppError&) {
        }
        QVERIFY(list(db, {}).isEmpty());
        for (const OfficeLawyers::Stored& stored : OfficeLawyers::all(db))
            QVERIFY(!stored.fetchedThrough.isValid());
        QCOMPARE(storeFetch(db, {publication(1), publication(2)}, {kMaria.oab}, kNow.date().addDays(-5),
                            kNow.date(), kNow)
                     .added,
                 2);
    }

    // The states the office gave stay when the base is opened again, as the program opens it.
    void statesAreKeptOverAReopen() {
        TestEnvironment env;
        env.install();
        {
            const Database db = env.openBase();
            storeFile(db, {publication(1), publication(2), publication(3), publication(4)}, kNow);
            changeState(db, {1, 2}, {States::kNew}, States::kRead);
            changeState(db, {2}, {States::kNew, States::kRead}, States::kDiscarded);
            deadlineLaunched(db, 3, 77);
            link(db, 4, 12);
        }
        Connection connection;
        connection.setConnectionString(env.connectionText());
        connection.open();
        const Database db = connection.database();
        QCOMPARE(stateOf(db, 1), States::kRead);
        QCOMPARE(stateOf(db, 2), States::kDiscarded);
        QCOMPARE(stateOf(db, 3), States::kDeadline);
        QCOMPARE(read(db, 3)->deadline, 77);
        QCOMPARE(read(db, 4)->linkedRecord, 12);
        QCOMPARE(idsOf(list(db, {{States::kNew, States::kRead}, {}})), (QList<qint64>{4, 1}));
        QCOMPARE(idsOf(list(db, {{States::kDiscarded}, {}})), QList<qint64>{2});
        // A state changed meanwhile elsewhere is not overwritten.
        QCOMPARE(changeState(db, {2, 4}, {States::kNew}, States::kRead), 1);
        QCOMPARE(stateOf(db, 2), States::kDiscarded);
    }

    void listsByLawyer() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        storeFile(db,
                  {publication(1, kCase, {kMaria}), publication(2, kCase, {kJoao}),
                   publication(3, kCase, {kJoao, kMaria})},
                  kNow);
        QCOMPARE(idsOf(list(db, {{}, kMaria.oab})), (QList<qint64>{3, 1}));
        QCOMPARE(idsOf(list(db, {{}, kJoao.oab})), (QList<qint64>{3, 2}));
        const OabRegistration sameNumber =
            OabRegistration::from(QStringLiteral("123456"), QStringLiteral("MG"));
        QVERIFY(list(db, {{}, sameNumber}).isEmpty());
    }

    // A communication the court cancelled after it was stored becomes "Cancelada", whatever the
    // office made of it; one a deadline was launched from is told apart.
    void courtCancellations() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        storeFile(db, {publication(1), publication(2), publication(3)}, kNow);
        deadlineLaunched(db, 2, 5);
        QList<Publication> again = {publication(1), publication(2), publication(3), publication(4)};
        for (Publication& each : again) {
            each.cancelled = each.id != 3;
            each.cancelReason = QStringLiteral("Publicada por engano.");
            each.text = each.cancelReason;
        }
        const Stored stored = storeFile(db, again, kNow);
        // The new one came cancelled: counted as the list of cancelled ones shows it.
        QCOMPARE(stored.added, 0);
        QCOMPARE(stored.addedCancelled, 1);
        QCOMPARE(stored.received(), 4);
        QCOMPARE(stored.cancelled, 2);
        QCOMPARE(stored.cancelledWithDeadline, QList<qint64>{2});
        for (const qint64 id : {1, 2, 4})
            QCOMPARE(stateOf(db, id), States::kCancelled);
        QCOMPARE(stateOf(db, 3), States::kNew);
        // The text first stored stays, the reason beside it.
        QCOMPARE(read(db, 1)->publication.text, publication(1).text);
        QCOMPARE(read(db, 1)->publication.cancelReason, QStringLiteral("Publicada por engano."));
        QCOMPARE(read(db, 2)->deadline, 5);
        // A deadline saved afterwards keeps its link; the state stays as the court left it.
        deadlineLaunched(db, 1, 6);
        QCOMPARE(stateOf(db, 1), States::kCancelled);
        QCOMPARE(read(db, 1)->deadline, 6);
        QCOMPARE(storeFile(db, again, kNow).cancelled, 0);
    }

    // The record of a publication, by the digits of its case number however the register wrote
    // it; the lowest number when several hold it; the one chosen by hand while it exists.
    // What names none of the office's lawyers is kept, set aside as "Outro advogado", outside
    // every lawyer's list; once it names one of them (the lawyer registered meanwhile) it is
    // the office's.
    void setAsideCommunicationsAreKept() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        addLawyers(db);
        Publication other = publication(7, kCase, {});
        other.lawyers = {{QStringLiteral("BEATRIZ LIMA"), OabRegistration::from("123456", "MG")}};
        other.setAside = SetAside::OtherLawyers;
        Publication none = publication(8, kCase, {});
        none.setAside = SetAside::NamesNoLawyer;
        const Stored stored = storeFile(db, {publication(1), other, none}, kNow);
        QCOMPARE(stored.added, 1);
        QCOMPARE(stored.setAsideOthers, 1);
        QCOMPARE(stored.setAsideNoLawyer, 1);
        QCOMPARE(stored.received(), 3);
        QCOMPARE(stateOf(db, 7), States::kOtherLawyer);
        QCOMPARE(idsOf(list(db, {{States::kOtherLawyer}, {}})), QList<qint64>({8, 7}));
        QCOMPARE(idsOf(list(db, {{}, kMaria.oab})), QList<qint64>{1});
        const std::optional<Detail> detail = read(db, 7);
        QCOMPARE(detail->publication.setAside, SetAside::OtherLawyers);
        QCOMPARE(setAsideReason(detail->publication),
                 QStringLiteral("nomeia só advogados de fora do escritório (123456/MG)"));

        Publication claimed = other;
        claimed.officeLawyers = {kMaria.oab};
        claimed.setAside = SetAside::No;
        const Stored again = storeFile(db, {claimed, none}, kNow);
        QCOMPARE(again.repeated, 2);
        QCOMPARE(again.claimed, 1);
        QCOMPARE(stateOf(db, 7), States::kNew);
        QCOMPARE(stateOf(db, 8), States::kOtherLawyer);
        QCOMPARE(idsOf(list(db, {{}, kMaria.oab})), QList<qint64>({1, 7}));
    }

    // A fetch whose pages did not all come for a lawyer moves on only the others' period: the
    // next fetch asks that lawyer's again.
    void aFailedLawyersPeriodIsAskedAgain() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        addLawyers(db);
        storeFetch(db, {publication(1)}, {kJoao.oab}, kNow.date().addDays(-30), kNow.date(), kNow);
        QDate maria;
        QDate joao;
        for (const OfficeLawyers::Stored& stored : OfficeLawyers::all(db))
            (stored.lawyer.oab == kMaria.oab ? maria : joao) = stored.fetchedThrough;
        QVERIFY(!maria.isValid());
        QCOMPARE(joao, kNow.date().addDays(-1));
        QCOMPARE(OfficeLawyers::defaultPeriod(OfficeLawyers::all(db), kNow.date()).from,
                 kNow.date().addDays(-OfficeLawyers::kFirstFetchDays));
    }

    void matchesRecordsByTheCaseNumbersDigits() {
        TestEnvironment env;
        env.install();
        env.addRecords({{{"AGE_NOME", "Sem processo"}},
                        {{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", "1001234-56.2024.8.26.0100"}},
                        {{"AGE_NOME", "Ana (recurso)"}, {"AGE_PROC", "1001234 56 2024 8 26 0100"}},
                        {{"AGE_NOME", "Outro"}, {"AGE_PROC", "0001234-56.2024.8.26.0100"}}});
        const Database db = env.openBase();
        RecordMatch found = match(db, kCase, 0);
        QCOMPARE(found.code, 2);
        QCOMPARE(found.name, QStringLiteral("Ana Paula Ferreira"));
        QVERIFY(found.others);
        QVERIFY(!found.linked);
        found = match(db, QStringLiteral("00012345620248260100"), 0);
        QCOMPARE(found.code, 4);
        QVERIFY(!found.others);
        QVERIFY(!match(db, QStringLiteral("99999995620248260100"), 0).found());
        // A publication without a case number matches no record, not those without one.
        QVERIFY(!match(db, QString(), 0).found());

        found = match(db, QString(), 3);
        QCOMPARE(found.code, 3);
        QVERIFY(found.linked);
        // A record chosen by hand and deleted since: the digits find the record again.
        found = match(db, kCase, 999);
        QCOMPARE(found.code, 2);
    }

    // "Incluir registro": a record with the publication's case number, division, class, the
    // office's lawyers and the parties, the client's side as the name; the publication linked to
    // it, and the history told.
    void includesARecordForAPublication() {
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        Publication made = publication(7, QStringLiteral("00012345620248260100"));
        made.caseNumber = QStringLiteral("0001234-56.2024.8.26.0100");
        made.recipients.append({QStringLiteral("Bruno Ferreira"), QStringLiteral("A")});
        storeFile(db, {made}, kNow);
        const qint64 code = includeRecord(db, 7, ClientSide::Defendant, {kMaria});
        QVERIFY(code > 0);
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_NOME")),
                 QStringLiteral("Construtora Alvorada Ltda."));
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_PCONT")),
                 QStringLiteral("Ana Paula Ferreira, Bruno Ferreira"));
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_PROC")),
                 QStringLiteral("0001234-56.2024.8.26.0100"));
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_VARA")),
                 QStringLiteral("2ª Vara Cível de Campinas"));
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_ACAO")),
                 QStringLiteral("PROCEDIMENTO COMUM CÍVEL"));
        QCOMPARE(env.storedText(code, QStringLiteral("AGE_ADV")), kMaria.name);
        QVERIFY(env.storedText(code, QStringLiteral("AGE_ANOTACOESpro"))
                    .contains(QStringLiteral("comunicação nº 7")));
        QCOMPARE(read(db, 7)->linkedRecord, code);
        const RecordMatch found = match(db, made.caseDigits, read(db, 7)->linkedRecord);
        QCOMPARE(found.code, code);
        QVERIFY(found.linked);
        QCOMPARE(NativeQuery::integers(
                     db, QStringLiteral("SELECT count(*) FROM historico WHERE \"Código\" = ?"), {code})
                     .value(0),
                 1);

        // The record exists now: another is not made.
        storeFile(db, {publication(8, made.caseDigits)}, kNow);
        try {
            includeRecord(db, 8, ClientSide::Plaintiff, {kMaria});
            QFAIL("included twice");
        } catch (const AppError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("O registro nº %1").arg(code)),
                     qPrintable(error.message()));
        }
        QCOMPARE(env.recordCount(), 1);
    }

    // "Vincular": the records offered by the start of the client's name or of the case number.
    void findsRecordsToLinkTo() {
        TestEnvironment env;
        env.install();
        env.addRecords({{{"AGE_NOME", "José Rodrigues"}, {"AGE_PROC", "1008901-78.2026.8.26.0114"}},
                        {{"AGE_NOME", "Joaquim Mendes"}, {"AGE_PROC", "1007890-28.2026.8.26.0562"}},
                        {{"AGE_NOME", "Ana"}, {"AGE_PROC", "1008902-00.2026.8.26.0114"}}});
        const Database db = env.openBase();
        const auto names = [&](const QString& typed, int most = 10) {
            QStringList found;
            for (const FoundRecord& record : findRecords(db, typed, most))
                found << record.name;
            return found;
        };
        QCOMPARE(names(QStringLiteral("jo")), (QStringList{"Joaquim Mendes", "José Rodrigues"}));
        QCOMPARE(names(QStringLiteral("JOSE")), QStringList{"José Rodrigues"});
        QCOMPARE(names(QStringLiteral("1008.9")), (QStringList{"José Rodrigues", "Ana"}));
        QCOMPARE(names(QStringLiteral("1008.9"), 1), QStringList{"José Rodrigues"});
        QCOMPARE(names(QStringLiteral("x'; DROP TABLE clientes; --")), QStringList());
        QVERIFY(names(QStringLiteral("  ")).isEmpty());
        QCOMPARE(findRecords(db, QStringLiteral("Ana"), 5).at(0).caseNumber,
                 QStringLiteral("1008902-00.2026.8.26.0114"));

        storeFile(db, {publication(1)}, kNow);
        link(db, 1, 2);
        QCOMPARE(match(db, kCase, read(db, 1)->linkedRecord).name, QStringLiteral("Joaquim Mendes"));
        link(db, 1, 0);
        QVERIFY(!match(db, kCase, read(db, 1)->linkedRecord).found());
    }

    // A hearing the publication sets goes into its record's date and time, and its history,
    // unless another station changed that hearing since the user was asked.
    void writesAHearingIntoTheRecord() {
        TestEnvironment env;
        env.install();
        env.addRecords(
            {{{"AGE_NOME", "Ana"}, {"AGE_DTAAUDIENCIA", "01/02/2025"}, {"AGE_TEL", "(19) 3232-4100"}}});
        const Database db = env.openBase();
        const Hearing before = hearingOf(db, 1);
        QCOMPARE(before.date, QStringLiteral("01/02/2025"));
        QVERIFY(before.time.isEmpty());
        QVERIFY(writeHearing(db, 1, before, QDate(2025, 5, 12), QTime(14, 30)));
        QCOMPARE(env.storedText(1, QStringLiteral("AGE_DTAAUDIENCIA")), QStringLiteral("12/05/2025"));
        QCOMPARE(env.storedText(1, QStringLiteral("AGE_HORAAUDIENCIA")), QStringLiteral("14:30"));
        QCOMPARE(env.storedText(1, QStringLiteral("AGE_TEL")), QStringLiteral("(19) 3232-4100"));
        QCOMPARE(NativeQuery::integers(
                     db, QStringLiteral("SELECT count(*) FROM historico WHERE acao = 'alteração'"), {})
                     .value(0),
                 1);
        // Asked with the old hearing: another station moved it meanwhile.
        QVERIFY(!writeHearing(db, 1, before, QDate(2025, 6, 1), QTime()));
        QCOMPARE(env.storedText(1, QStringLiteral("AGE_DTAAUDIENCIA")), QStringLiteral("12/05/2025"));
        QVERIFY(!writeHearing(db, 99, {}, QDate(2025, 6, 1), QTime()));
    }

    // A base made before the publications gets their tables when it is opened; a server base is
    // brought up to date by its owner.
    void olderBaseIsUpgraded() {
        if (TestEnvironment::onServer())
            QSKIP("a server's schema is brought up to date by velmora-install --servidor");
        TestEnvironment env;
        env.install();
        {
            const Database db = env.openBase();
            NativeQuery::exec(db, QStringLiteral("DROP TABLE publicacoes"));
            NativeQuery::exec(db, QStringLiteral("DROP TABLE advogados"));
            NativeQuery::exec(db, QStringLiteral("PRAGMA user_version = 5"));
        }
        Connection connection;
        connection.setConnectionString(env.connectionText());
        connection.open();
        const Database db = connection.database();
        QCOMPARE(NativeQuery::integers(db, QStringLiteral("PRAGMA user_version"), {}).value(0),
                 Schema::currentVersion());
        addLawyers(db);
        QCOMPARE(storeFile(db, {publication(1)}, kNow).added, 1);
    }

    // A base copied elsewhere (a server's base backed up into a file, a file sent to a server)
    // keeps its lawyers and publications, states and links included.
    void tablesAreCopiedWithTheBase() {
        TestEnvironment env;
        env.install();
        const Database from = env.openBase();
        addLawyers(from);
        Publication cancelled = publication(3);
        cancelled.cancelled = true;
        cancelled.cancelReason = QStringLiteral("Engano.");
        cancelled.hash.clear();
        storeFetch(from, {publication(1), publication(2), cancelled}, {kMaria.oab}, kNow.date().addDays(-30),
                   kNow.date(), kNow);
        deadlineLaunched(from, 2, 44);
        link(from, 1, 9);

        const QString copyPath = env.root() + QStringLiteral("copia.mdb");
        const Database to = Database::openFile(copyPath, true);
        Schema::create(to);
        QCOMPARE(PublicationTables::copyRows(from, to), 3);
        QCOMPARE(OfficeLawyers::all(to).size(), 2);
        for (const OfficeLawyers::Stored& stored : OfficeLawyers::all(to))
            QCOMPARE(stored.fetchedThrough,
                     stored.lawyer.oab == kJoao.oab ? QDate() : kNow.date().addDays(-1));
        for (const qint64 id : {1, 2, 3}) {
            const Detail copied = *read(to, id);
            const Detail original = *read(from, id);
            QCOMPARE(copied.publication.text, original.publication.text);
            QCOMPARE(copied.publication.hash, original.publication.hash);
            QCOMPARE(copied.publication.recipients.size(), original.publication.recipients.size());
            QCOMPARE(copied.state, original.state);
            QCOMPARE(copied.linkedRecord, original.linkedRecord);
            QCOMPARE(copied.deadline, original.deadline);
            QCOMPARE(copied.storedAt, original.storedAt);
        }
        // The hash a publication lacks stays absent: another without one is still stored. Rows
        // the copy holds already stay as they are.
        Publication another = publication(4);
        another.hash.clear();
        QCOMPARE(storeFile(to, {another}, kNow).added, 1);
        changeState(to, {1}, {States::kNew}, States::kDiscarded);
        QCOMPARE(PublicationTables::copyRows(from, to), 0);
        QCOMPARE(stateOf(to, 1), States::kDiscarded);
        QCOMPARE(OfficeLawyers::all(to).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPublicationStore)
#include "tst_publicationstore.moc"
