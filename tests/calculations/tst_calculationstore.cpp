// The calculations kept with a record, on a base file and (run as tst_calculationstore_servidor)
// on a server as a member of staff: every choice kept and read back as it was asked, the last
// kept first, a row changed in place, a calculation deleted elsewhere said, a text that is not a
// calculation refused.

#include "calculations/calculationstore.h"
#include "common/apperror.h"
#include "testenvironment.h"

#include <QTest>
#include <QTimeZone>

using namespace DebtCalculation;

class TestCalculationStore : public QObject {
    Q_OBJECT

  private slots:
    void keptAndReadBack() {
        TestEnvironment env;
        env.install();
        env.addRecords({{{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", "1001234-88.2023.8.26.0100"}}});
        const Database db = env.openBase();

        Request request;
        request.installments = {{123456, QDate(2021, 10, 15)}, {1, QDate(2022, 1, 31)}};
        request.payments = {{50000, QDate(2022, 3, 1)}};
        request.end = QDate(2024, 12, 10);
        request.filing = QDate(2023, 5, 10);
        request.rule = Rule::Labour;
        request.civilBefore = CivilBefore::SelicAlone;
        request.index = Index::TjspTable;
        request.interest = Interest::Savings;
        request.months = Months::CentralBank;
        request.deflation = Deflation::Full;
        request.partOfMonth = PartOfMonth::MonthDays;
        request.selicSum = SelicSum::Compounded;
        request.fine523 = true;
        request.fees523 = true;
        request.feesMicro = 12500000;
        request.feesBase = FeesBase::AfterFine;

        CalculationStore::Kept kept;
        kept.record = 1;
        kept.title = QStringLiteral("Trabalhista até 10/12/2024");
        kept.request = request;
        kept.totalCents = 2431873;
        kept.keptAt = QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone::utc());
        kept.keptBy = QStringLiteral("estacao-1");
        const qint64 first = CalculationStore::keep(db, kept);
        kept.title = QStringLiteral("Segundo");
        const qint64 second = CalculationStore::keep(db, kept);
        QVERIFY(second > first);

        const QList<CalculationStore::Kept> listed = CalculationStore::ofRecord(db, 1);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.first().id, second);
        const Request read = CalculationStore::load(db, first).request;
        QCOMPARE(CalculationStore::toJson(read), CalculationStore::toJson(request));
        QCOMPARE(read.installments.size(), 2);
        QCOMPARE(read.installments.at(1).date, QDate(2022, 1, 31));
        QCOMPARE(read.feesMicro, qint64(12500000));
        QCOMPARE(listed.last().keptAt, kept.keptAt);

        kept.id = first;
        kept.totalCents = 1;
        QCOMPARE(CalculationStore::keep(db, kept), first);
        QCOMPARE(CalculationStore::load(db, first).totalCents, qint64(1));

        CalculationStore::remove(db, first);
        QVERIFY_THROWS_EXCEPTION(AppError, CalculationStore::load(db, first));
        QVERIFY_THROWS_EXCEPTION(AppError, CalculationStore::keep(db, kept));
        QCOMPARE(CalculationStore::namesOf(db, 1).caseNumber, QStringLiteral("1001234-88.2023.8.26.0100"));
        QVERIFY(!CalculationStore::namesOf(db, 99).found);
    }

    void refusesWhatIsNotACalculation_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("não é JSON") << QByteArray("parcelas");
        QTest::newRow("lista") << QByteArray("[]");
        QTest::newRow("regra desconhecida") << QByteArray("{\"regra\":9}");
        QTest::newRow("valor que não é número")
            << QByteArray("{\"parcelas\":[{\"centavos\":\"dez\",\"data\":\"2024-01-01\"}]}");
    }

    void refusesWhatIsNotACalculation() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(AppError, CalculationStore::fromJson(json));
    }
};

QTEST_GUILESS_MAIN(TestCalculationStore)
#include "tst_calculationstore.moc"
