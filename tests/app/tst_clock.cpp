// The program's today: the system's, or the day VELMORA_HOJE names; a text that is not a
// date is refused with a Portuguese message rather than taken for today.

#include "common/apperror.h"
#include "common/clock.h"

#include <QTest>

class TestClock : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { qunsetenv("VELMORA_HOJE"); }

    void parseDay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("dd/mm/aaaa") << "05/03/2026" << QDate(2026, 3, 5);
        QTest::newRow("d/m/aaaa") << "5/3/2026" << QDate(2026, 3, 5);
        QTest::newRow("blanks") << " 29/02/2028 " << QDate(2028, 2, 29);
        QTest::newRow("no such day") << "29/02/2026" << QDate();
        QTest::newRow("two-digit year") << "05/03/26" << QDate();
        QTest::newRow("ISO") << "2026-03-05" << QDate();
        QTest::newRow("words") << "amanhã" << QDate();
    }
    void parseDay() {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(Clock::parseDay(text), day);
    }

    void fromEnvironment() {
        QVERIFY(!Clock::fromEnvironment().isFixed());
        QCOMPARE(Clock().today(), QDate::currentDate());

        qputenv("VELMORA_HOJE", "05/03/2026");
        const Clock fixed = Clock::fromEnvironment();
        QVERIFY(fixed.isFixed());
        QCOMPARE(fixed.today(), QDate(2026, 3, 5));
        QCOMPARE(fixed.now().date(), QDate(2026, 3, 5));

        qputenv("VELMORA_HOJE", "  ");
        QVERIFY(!Clock::fromEnvironment().isFixed());

        qputenv("VELMORA_HOJE", "31/02/2026");
        try {
            Clock::fromEnvironment();
            QFAIL("an impossible date was taken");
        } catch (const AppError& error) {
            QCOMPARE(
                error.message(),
                QStringLiteral("A variável VELMORA_HOJE deve ser uma data dd/mm/aaaa, não \"31/02/2026\"."));
        }
        QCOMPARE(Clock::fixedAt(QDate(2027, 1, 21)).today(), QDate(2027, 1, 21));
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
