// Deadlines counted on the courts' calendars, each checked against a count done by hand on
// the year's calendar, day by day: business and calendar days, a notice on a Friday, on a
// holiday and inside the year-end suspension, the gazette's availability before a weekend
// and before a holiday, an electronic notice opened and not opened, Ash Wednesday as the
// first and as the last day, Holy Week in a federal court, doubled days, the suspension at
// both ends (civil, criminal, lifted) and a count across the year. Then the warning dates,
// the recount after a day is added to a calendar, and the list of usual deadlines.

#include "common/apperror.h"
#include "courts/deadlines.h"
#include "courts/localholidays.h"
#include "courts/usualdeadlines.h"
#include "files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Deadlines;
using Step = MemoryRow::Step;

Q_DECLARE_METATYPE(Deadlines::Request)

namespace {

QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), u"dd/MM/yyyy");
}

Request request(Event event, const char* date, int days, Counting counting = Counting::BusinessDays) {
    Request made;
    made.event = event;
    made.date = day(date);
    made.days = days;
    made.counting = counting;
    return made;
}

Request notice(const char* date, int days, Counting counting = Counting::BusinessDays) {
    return request(Event::Notice, date, days, counting);
}

Request doubled(Request made) {
    made.doubled = true;
    return made;
}

Request lifted(Request made) {
    made.suspensionLifted = true;
    return made;
}

Request electronic(const char* sent, const char* opened, int days) {
    Request made = request(Event::ElectronicDomicile, sent, days);
    made.openedOn = day(opened);
    return made;
}

const CourtCalendar& calendarOf(const QString& court) {
    static const CourtCalendar tjsp = CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped());
    static const CourtCalendar trf3 = CourtCalendar::forCourt(QStringLiteral("TRF3"), CourtActs::shipped());
    return court == u"TRF3" ? trf3 : tjsp;
}

// The memory of a count as a hand count reads, one token a day from the date typed: E the
// date typed when it is not yet the notice, W a day waiting for the notice, N the notice,
// - a day skipped, a number the day's number in the count, V the due date moved past the
// last day counted.
QStringList tokensOf(const Result& result) {
    QStringList tokens;
    for (const MemoryRow& row : result.memory) {
        switch (row.step) {
        case Step::Event:
            tokens.append(QStringLiteral("E"));
            break;
        case Step::Waiting:
            tokens.append(QStringLiteral("W"));
            break;
        case Step::Notice:
            tokens.append(QStringLiteral("N"));
            break;
        case Step::Skipped:
            tokens.append(QStringLiteral("-"));
            break;
        case Step::Counted:
            tokens.append(QString::number(row.number));
            break;
        case Step::Due:
            tokens.append(row.number > 0 ? QString::number(row.number) : QStringLiteral("V"));
            break;
        }
    }
    return tokens;
}

// A court's calendar in a comarca, with the acts the program ships.
CourtCalendar calendarAt(const QString& court, const QString& comarca) {
    return CourtCalendar::forCourt(court, CourtActs::shipped(), {}, comarca);
}

// A hand count written with "-*32" for 32 days skipped in a row.
QStringList expanded(const QString& handCount) {
    QStringList tokens;
    for (const QString& token : handCount.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype star = token.indexOf(u'*');
        const int times = star < 0 ? 1 : token.mid(star + 1).toInt();
        for (int i = 0; i < times; ++i)
            tokens.append(star < 0 ? token : token.left(star));
    }
    return tokens;
}

QString failureOf(const CourtCalendar& calendar, const Request& made) {
    try {
        count(calendar, made);
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(contado sem erro)");
}

} // namespace

class TestDeadlines : public QObject {
    Q_OBJECT

  private slots:
    void handCounts_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<Request>("made");
        QTest::addColumn<QString>("noticeOn");
        QTest::addColumn<QString>("firstDay");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("handCount");
        using enum Counting;
        // February 2026: Carnival 16-17 (no service), Ash Wednesday 18 (TJSP from 13h).
        QTest::newRow("TJSP, Friday notice, Ash Wednesday as the first day")
            << "TJSP" << notice("13/02/2026", 5) << "13/02/2026"
            << "19/02/2026"
            << "25/02/2026"
            << "N - - - - - 1 2 - - 3 4 5";
        QTest::newRow("TJSP, Ash Wednesday as the last day")
            << "TJSP" << notice("09/02/2026", 5) << "09/02/2026"
            << "10/02/2026"
            << "19/02/2026"
            << "N 1 2 3 4 - - - - 5 V";
        QTest::newRow("TJSP, Ash Wednesday in the course")
            << "TJSP" << notice("12/02/2026", 5) << "12/02/2026"
            << "13/02/2026"
            << "23/02/2026"
            << "N 1 - - - - 2 3 4 - - 5";
        QTest::newRow("TJSP, one day from a Friday") << "TJSP" << notice("13/02/2026", 1) << "13/02/2026"
                                                     << "19/02/2026"
                                                     << "19/02/2026"
                                                     << "N - - - - - 1";
        // Tiradentes (Tue 21/04) and the Monday before it; 1 May a Friday.
        QTest::newRow("TJSP, notice on a holiday") << "TJSP" << notice("21/04/2026", 15) << "22/04/2026"
                                                   << "23/04/2026"
                                                   << "14/05/2026"
                                                   << "E N 1 2 - - 3 4 5 6 - - - 7 8 9 10 11 - - 12 13 14 15";
        QTest::newRow("TJSP, DJEN before a weekend")
            << "TJSP" << request(Event::GazetteAvailability, "06/03/2026", 15) << "09/03/2026"
            << "10/03/2026"
            << "30/03/2026"
            << "E W W N 1 2 3 4 - - 5 6 7 8 9 - - 10 11 12 13 14 - - 15";
        // Holy Week 2026: TJSP closes on Thursday 02/04 and Friday 03/04; TRF3 from Wednesday.
        QTest::newRow("TJSP, DJEN before a holiday")
            << "TJSP" << request(Event::GazetteAvailability, "01/04/2026", 5) << "06/04/2026"
            << "07/04/2026"
            << "13/04/2026"
            << "E W W W W N 1 2 3 4 - - 5";
        QTest::newRow("TRF3, DJEN before Holy Week")
            << "TRF3" << request(Event::GazetteAvailability, "31/03/2026", 5) << "06/04/2026"
            << "07/04/2026"
            << "13/04/2026"
            << "E W W W W W N 1 2 3 4 - - 5";
        QTest::newRow("TJSP, Holy Wednesday with service")
            << "TJSP" << notice("30/03/2026", 5) << "30/03/2026"
            << "31/03/2026"
            << "08/04/2026"
            << "N 1 2 - - - - 3 4 5";
        QTest::newRow("TRF3, Holy Week of a federal court")
            << "TRF3" << notice("30/03/2026", 5) << "30/03/2026"
            << "31/03/2026"
            << "09/04/2026"
            << "N 1 - - - - - 2 3 4 5";
        QTest::newRow("TRF3, 11 August") << "TRF3" << notice("07/08/2026", 5) << "07/08/2026"
                                         << "10/08/2026"
                                         << "17/08/2026"
                                         << "N - - 1 - 2 3 4 - - 5";
        QTest::newRow("TJSP, 11 August with service") << "TJSP" << notice("07/08/2026", 5) << "07/08/2026"
                                                      << "10/08/2026"
                                                      << "14/08/2026"
                                                      << "N - - 1 2 3 4 5";
        // The Domicílio Judicial Eletrônico: sent on Monday 02/03/2026.
        QTest::newRow("TJSP, Domicílio opened")
            << "TJSP" << electronic("02/03/2026", "04/03/2026", 15) << "04/03/2026"
            << "05/03/2026"
            << "25/03/2026"
            << "E W N 1 2 - - 3 4 5 6 7 - - 8 9 10 11 12 - - 13 14 15";
        QTest::newRow("TJSP, Domicílio not opened")
            << "TJSP" << electronic("02/03/2026", "", 15) << "12/03/2026"
            << "13/03/2026"
            << "06/04/2026"
            << "E W*9 N 1 - - 2 3 4 5 6 - - 7 8 9 10 11 - - 12 13 14 - - - - 15";
        QTest::newRow("TJSP, Domicílio not opened, the tenth day a Saturday")
            << "TJSP" << electronic("04/03/2026", "", 5) << "16/03/2026"
            << "17/03/2026"
            << "23/03/2026"
            << "E W*9 E W N 1 2 3 4 - - 5";
        QTest::newRow("TJSP, Domicílio opened after the tenth day")
            << "TJSP" << electronic("02/03/2026", "20/03/2026", 5) << "12/03/2026"
            << "13/03/2026"
            << "19/03/2026"
            << "E W*9 N 1 - - 2 3 4 5";
        QTest::newRow("TJSP, Domicílio opened the day it was sent")
            << "TJSP" << electronic("02/03/2026", "02/03/2026", 5) << "02/03/2026"
            << "03/03/2026"
            << "09/03/2026"
            << "N 1 2 3 4 - - 5";
        // Calendar days (CPP art. 798).
        QTest::newRow("TJSP, criminal, Friday notice")
            << "TJSP" << notice("06/03/2026", 5, CalendarDays) << "06/03/2026"
            << "09/03/2026"
            << "13/03/2026"
            << "N - - 1 2 3 4 5";
        QTest::newRow("TJSP, criminal, Saturday notice")
            << "TJSP" << notice("07/03/2026", 5, CalendarDays) << "09/03/2026"
            << "10/03/2026"
            << "16/03/2026"
            << "E W N 1 2 3 4 5 - V";
        QTest::newRow("TJSP, criminal, ending on a Saturday")
            << "TJSP" << notice("09/03/2026", 5, CalendarDays) << "09/03/2026"
            << "10/03/2026"
            << "16/03/2026"
            << "N 1 2 3 4 5 - V";
        QTest::newRow("TJSP, criminal, through holidays")
            << "TJSP" << notice("14/04/2026", 10, CalendarDays) << "14/04/2026"
            << "15/04/2026"
            << "24/04/2026"
            << "N 1 2 3 4 5 6 7 8 9 10";
        QTest::newRow("TJSP, criminal, Ash Wednesday as the last day")
            << "TJSP" << notice("09/02/2026", 9, CalendarDays) << "09/02/2026"
            << "10/02/2026"
            << "19/02/2026"
            << "N 1 2 3 4 5 6 7 8 9 V";
        QTest::newRow("TJSP, criminal, Ash Wednesday as the first day")
            << "TJSP" << notice("13/02/2026", 3, CalendarDays) << "13/02/2026"
            << "19/02/2026"
            << "23/02/2026"
            << "N - - - - - 1 2 3 - V";
        // The year-end suspension: 20/12 to 20/01, 32 days; the recess 20/12 to 06/01.
        QTest::newRow("TJSP, civil, into the suspension and across the year")
            << "TJSP" << notice("15/12/2026", 15) << "15/12/2026"
            << "16/12/2026"
            << "05/02/2027"
            << "N 1 2 3 - -*32 4 5 - - 6 7 8 9 10 - - 11 12 13 14 15";
        QTest::newRow("TJSP, civil, notice inside the suspension")
            << "TJSP" << notice("08/01/2026", 5) << "08/01/2026"
            << "21/01/2026"
            << "27/01/2026"
            << "N -*12 1 2 3 - - 4 5";
        QTest::newRow("TJSP, civil, notice in the recess")
            << "TJSP" << notice("23/12/2025", 5) << "07/01/2026"
            << "21/01/2026"
            << "27/01/2026"
            << "E W*14 N -*13 1 2 3 - - 4 5";
        QTest::newRow("TJSP, civil, suspension lifted")
            << "TJSP" << lifted(notice("08/01/2026", 5)) << "08/01/2026"
            << "09/01/2026"
            << "15/01/2026"
            << "N 1 - - 2 3 4 5";
        QTest::newRow("TJSP, criminal, into the suspension")
            << "TJSP" << notice("17/12/2026", 5, CalendarDays) << "17/12/2026"
            << "18/12/2026"
            << "25/01/2027"
            << "N 1 2 -*32 3 4 5 - V";
        QTest::newRow("TJSP, criminal, notice inside the suspension")
            << "TJSP" << notice("12/01/2026", 5, CalendarDays) << "12/01/2026"
            << "21/01/2026"
            << "26/01/2026"
            << "N -*8 1 2 3 4 5 V";
        QTest::newRow("TJSP, criminal, suspension lifted (réu preso)")
            << "TJSP" << lifted(notice("17/12/2026", 5, CalendarDays)) << "17/12/2026"
            << "18/12/2026"
            << "07/01/2027"
            << "N 1 2 3 4 5 -*15 V";
        QTest::newRow("TRF3, across the year") << "TRF3" << notice("14/12/2026", 5) << "14/12/2026"
                                               << "15/12/2026"
                                               << "21/01/2027"
                                               << "N 1 2 3 4 - -*32 5";
        // Doubled days (CPC arts. 180, 183, 186, 229).
        QTest::newRow("TJSP, doubled") << "TJSP" << doubled(notice("09/03/2026", 5)) << "09/03/2026"
                                       << "10/03/2026"
                                       << "23/03/2026"
                                       << "N 1 2 3 4 - - 5 6 7 8 9 - - 10";
        QTest::newRow("TRF3, doubled through Holy Week")
            << "TRF3" << doubled(notice("02/03/2026", 15)) << "02/03/2026"
            << "03/03/2026"
            << "16/04/2026"
            << "N 1 2 3 4 - - 5 6 7 8 9 - - 10 11 12 13 14 - - 15 16 17 18 19 - - 20 21 - - - - - 22 23 24 "
               "25 26 - - "
               "27 28 29 30";
    }
    void handCounts() {
        QFETCH(QString, court);
        QFETCH(Request, made);
        QFETCH(QString, noticeOn);
        QFETCH(QString, firstDay);
        QFETCH(QString, due);
        QFETCH(QString, handCount);
        const Result result = count(calendarOf(court), made);
        QCOMPARE(tokensOf(result), expanded(handCount));
        for (qsizetype i = 0; i < result.memory.size(); ++i)
            QCOMPARE(result.memory.at(i).date, made.date.addDays(i));
        QCOMPARE(result.notice, day(qPrintable(noticeOn)));
        QCOMPARE(result.firstDay, day(qPrintable(firstDay)));
        QCOMPARE(result.due, day(qPrintable(due)));
        QCOMPARE(result.days, made.doubled ? made.days * 2 : made.days);
        QCOMPARE(result.span().first, made.date);
        QCOMPARE(result.span().last, result.due);
    }

    // Counts in the courts of the other states and of the Union, each checked by hand on the
    // year's calendar: a state's day in the middle of a count and on its last day, a capital's
    // municipal day (and another comarca of the state counting it), a comarca's day from a
    // court's act, a federal court in São Paulo on 9 de julho, the STJ's Ash Wednesday from
    // 14h, a labour deadline across the suspension (CLT, art. 775-A), TJSP in 2027 without its
    // act, a day Acre's law moves to Thursday, Porto Alegre's Corpus Christi, the TJAL's June
    // recess and the TJPB's Holy Wednesday closed from noon.
    void handCountsInEveryCourt_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("comarca");
        QTest::addColumn<Request>("made");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("handCount");
        QTest::addColumn<QString>("withoutAct");
        // 20/04/2026 Monday; Tiradentes Tuesday 21; São Jorge (Lei estadual 5.198/2008) Thursday 23.
        QTest::newRow("TJRJ, São Jorge in the middle") << "TJRJ"
                                                       << "" << notice("20/04/2026", 5) << "29/04/2026"
                                                       << "N - 1 - 2 - - 3 4 5"
                                                       << "2026";
        // Thursday 25/06/2026; Independência da Bahia on Thursday 02/07, the fifth day's date.
        QTest::newRow("TJBA, 2 de julho on the last day")
            << "TJBA"
            << "Feira de Santana" << notice("25/06/2026", 5) << "03/07/2026"
            << "N 1 - - 2 3 4 - 5"
            << "2026";
        // Recife: Nossa Senhora do Carmo (Lei municipal 9.777/1967), Thursday 16/07/2026.
        QTest::newRow("TJPE, Recife's municipal day") << "TJPE"
                                                      << "Recife" << notice("14/07/2026", 3) << "20/07/2026"
                                                      << "N 1 - 2 - - 3"
                                                      << "2026";
        QTest::newRow("TJPE, another comarca keeps 16 July")
            << "TJPE"
            << "Caruaru" << notice("14/07/2026", 3) << "17/07/2026"
            << "N 1 2 3"
            << "2026";
        // Salvador's São João, Wednesday 24/06/2026.
        QTest::newRow("TJBA, Salvador's São João") << "TJBA"
                                                   << "Salvador" << notice("23/06/2026", 1) << "25/06/2026"
                                                   << "N - 1"
                                                   << "2026";
        // Porto Alegre's Nossa Senhora dos Navegantes (Lei municipal 13.591/2023), Monday 02/02/2026.
        QTest::newRow("TJRS, Porto Alegre's Navegantes")
            << "TJRS"
            << "Porto Alegre" << notice("30/01/2026", 2) << "04/02/2026"
            << "N - - - 1 2"
            << "2026";
        // Corpus Christi, Thursday 04/06/2026: the TJRS closes for Porto Alegre's law alone (Lei
        // municipal 4.453/1978), so Caxias do Sul counts it.
        QTest::newRow("TJRS, Porto Alegre's Corpus Christi")
            << "TJRS"
            << "Porto Alegre" << notice("03/06/2026", 2) << "08/06/2026"
            << "N - 1 - - 2"
            << "2026";
        QTest::newRow("TJRS, Caxias do Sul counts Corpus Christi")
            << "TJRS"
            << "Caxias do Sul" << notice("03/06/2026", 2) << "05/06/2026"
            << "N 1 2"
            << "2026";
        // The TJAL's June recess, 23 to 30/06/2026, kept by its notices of 2016, 2024 and 2025.
        QTest::newRow("TJAL, across the June recess")
            << "TJAL"
            << "Arapiraca" << notice("22/06/2026", 2) << "02/07/2026"
            << "N -*8 1 2"
            << "2026";
        // Holy Wednesday 01/04/2026 in the TJPB, open in the morning alone: the third day's date, so
        // the due date passes Holy Thursday, Good Friday and the weekend to Monday 06/04.
        QTest::newRow("TJPB, Holy Wednesday as the last day")
            << "TJPB"
            << "João Pessoa" << notice("27/03/2026", 3) << "06/04/2026"
            << "N - - 1 2 3 - - - - V"
            << "2026";
        // Tuesday 08/12/2026: Belo Horizonte's Imaculada Conceição, and the Dia da Justiça of the
        // whole TJMG by its code (Lei Complementar 59/2001, art. 313, § 5º, II).
        QTest::newRow("TJMG, Belo Horizonte's 8 December")
            << "TJMG"
            << "Belo Horizonte" << notice("07/12/2026", 2) << "10/12/2026"
            << "N - 1 2"
            << "2026";
        QTest::newRow("TJMG, Uberlândia keeps 8 December by the code")
            << "TJMG"
            << "Uberlândia" << notice("07/12/2026", 2) << "10/12/2026"
            << "N - 1 2"
            << "2026";
        // Corpus Christi, Thursday 04/06/2026: the TJMG closes only where the city's law keeps it.
        QTest::newRow("TJMG, Belo Horizonte's Corpus Christi")
            << "TJMG"
            << "Belo Horizonte" << notice("03/06/2026", 2) << "08/06/2026"
            << "N - 1 - - 2"
            << "2026";
        QTest::newRow("TJMG, Uberlândia counts Corpus Christi")
            << "TJMG"
            << "Uberlândia" << notice("03/06/2026", 2) << "05/06/2026"
            << "N 1 2"
            << "2026";
        // Holy Week 2026 in the TJDFT (Lei 11.697/2008, art. 60): Wednesday 01/04 to Sunday 05/04.
        QTest::newRow("TJDFT, Holy Week from Wednesday")
            << "TJDFT"
            << "Brasília" << notice("30/03/2026", 5) << "09/04/2026"
            << "N 1 - - - - - 2 3 4 5"
            << "2026";
        // Ash Wednesday 18/02/2026 in the TJGO, closed until noon (Lei 21.268/2022, art. 91, III):
        // never the first day, nor the last.
        QTest::newRow("TJGO, Ash Wednesday as the first day")
            << "TJGO"
            << "Goiânia" << notice("13/02/2026", 5) << "25/02/2026"
            << "N - - - - - 1 2 - - 3 4 5"
            << "2026";
        QTest::newRow("TJGO, Ash Wednesday as the last day")
            << "TJGO"
            << "Anápolis" << notice("09/02/2026", 5) << "19/02/2026"
            << "N 1 2 3 4 - - - - 5 V"
            << "2026";
        // São Pedro, Monday 29/06/2026: São Luís's day, kept by the TJMA's acts of several years.
        QTest::newRow("TJMA, São Luís's São Pedro by practice")
            << "TJMA"
            << "São Luís" << notice("26/06/2026", 2) << "01/07/2026"
            << "N - - - 1 2"
            << "2026";
        QTest::newRow("TJMA, Imperatriz counts 29 June")
            << "TJMA"
            << "Imperatriz" << notice("26/06/2026", 2) << "30/06/2026"
            << "N - - 1 2"
            << "2026";
        // A TRF1 case placed by its number's origin code 3700, the seção of São Luís: the Adesão do
        // Maranhão à Independência (Lei estadual 2.457/1964), Tuesday 28/07/2026.
        QTest::newRow("TRF1, placed in São Luís by its number")
            << "TRF1" << LocalHolidays::comarcaOfOrigin(QStringLiteral("TRF1"), QStringLiteral("3700"))
            << notice("24/07/2026", 3) << "30/07/2026"
            << "N - - 1 - 2 3"
            << "2026";
        QTest::newRow("TRF1, city unknown: no state's day") << "TRF1"
                                                            << "" << notice("24/07/2026", 3) << "29/07/2026"
                                                            << "N - - 1 2 3"
                                                            << "2026";
        // The TJMS's act of 2026 keeps Campo Grande's anniversary, Wednesday 26/08, for that
        // comarca alone.
        QTest::newRow("TJMS, Campo Grande's anniversary by the act")
            << "TJMS"
            << "Campo Grande" << notice("25/08/2026", 2) << "28/08/2026"
            << "N - 1 2"
            << "";
        QTest::newRow("TJMS, Dourados counts 26 August")
            << "TJMS"
            << "Dourados" << notice("25/08/2026", 2) << "27/08/2026"
            << "N 1 2"
            << "";
        // Curitiba's padroeira, Tuesday 08/09/2026, from the TJPR's act for the comarca.
        QTest::newRow("TJPR, Curitiba after 7 September")
            << "TJPR"
            << "Curitiba" << notice("04/09/2026", 2) << "10/09/2026"
            << "N - - - - 1 2"
            << "";
        // Revolução Constitucionalista, Thursday 09/07/2026, in a federal court in São Paulo.
        QTest::newRow("TRF3, São Paulo, 9 de julho") << "TRF3"
                                                     << "São Paulo" << notice("08/07/2026", 3) << "14/07/2026"
                                                     << "N - 1 - - 2 3"
                                                     << "2026";
        QTest::newRow("TRF3, Campo Grande: 9 de julho is São Paulo's")
            << "TRF3"
            << "Campo Grande" << notice("08/07/2026", 3) << "13/07/2026"
            << "N 1 2 - - 3"
            << "2026";
        // Friday 13/02/2026; Carnival 16-17; Ash Wednesday from 14h cannot be the first day.
        QTest::newRow("STJ, Ash Wednesday from 14h") << "STJ"
                                                     << "" << notice("13/02/2026", 5) << "25/02/2026"
                                                     << "N - - - - - 1 2 - - 3 4 5"
                                                     << "";
        // Recurso ordinário, 8 days, Tuesday 15/12/2026: three days, the suspension of 20/12 to
        // 20/01 (32 days), then São Paulo's anniversary on Monday 25/01/2027.
        QTest::newRow("TRT2, across the suspension") << "TRT2"
                                                     << "São Paulo" << notice("15/12/2026", 8) << "28/01/2027"
                                                     << "N 1 2 3 - -*32 4 5 - - - 6 7 8"
                                                     << "2026 2027";
        // Thursday 08/07/2027: 9 de julho a Friday, by Lei estadual 9.497/1997, no act for 2027.
        QTest::newRow("TJSP 2027, 9 de julho without an act") << "TJSP"
                                                              << "" << notice("08/07/2027", 3) << "14/07/2027"
                                                              << "N - - - 1 2 3"
                                                              << "2027";
        // Tratado de Petrópolis, Tuesday 17/11/2026: Friday 20 is a national holiday, so Acre's law
        // keeps it on Thursday 19.
        QTest::newRow("TJAC, a day moved by Lei estadual 2.126/2009")
            << "TJAC"
            << "" << notice("18/11/2026", 2) << "24/11/2026"
            << "N - - - - 1 2"
            << "2026";
        QTest::newRow("TJAC, the Tuesday it moved from counts")
            << "TJAC"
            << "" << notice("16/11/2026", 2) << "18/11/2026"
            << "N 1 2"
            << "2026";
    }
    void handCountsInEveryCourt() {
        QFETCH(QString, court);
        QFETCH(QString, comarca);
        QFETCH(Request, made);
        QFETCH(QString, due);
        QFETCH(QString, handCount);
        QFETCH(QString, withoutAct);
        const CourtCalendar calendar = calendarAt(court, comarca);
        const Result result = count(calendar, made);
        QCOMPARE(tokensOf(result), expanded(handCount));
        QCOMPARE(result.due, day(qPrintable(due)));
        QStringList expected;
        for (const QString& year : withoutAct.split(u' ', Qt::SkipEmptyParts))
            expected << QStringLiteral(
                            "Sem o ato do tribunal para %1: dias por lei; confira o calendário do tribunal")
                            .arg(year);
        QCOMPARE(missingActNote(calendar, result), expected.join(QStringLiteral(". ")));
    }

    // A labour count cites the CLT, each state's day its law, each court's own day its article
    // or the acts it was kept by, and a count without the case's place says so.
    void labourAndStateNotes() {
        const Result labour =
            count(calendarAt(QStringLiteral("TRT2"), QStringLiteral("São Paulo")), notice("15/12/2026", 8));
        QCOMPARE(labour.memory.at(5).note,
                 QStringLiteral("Prazos suspensos de 20/12 a 20/01 (CLT, art. 775-A)"));
        QCOMPARE(
            labour.memory.at(41).note,
            QStringLiteral("Sem expediente: Aniversário da Cidade de São Paulo (Lei municipal 14.485/2007 "
                           "(São Paulo))"));
        QVERIFY2(labour.summary.startsWith(QStringLiteral("8 dias úteis (CLT, art. 775). ")),
                 qPrintable(labour.summary));
        const Result ash = count(calendarAt(QStringLiteral("STJ"), {}), notice("13/02/2026", 5));
        QCOMPARE(
            ash.memory.at(5).note,
            QStringLiteral("Início tardio: Quarta-feira de Cinzas, expediente a partir das 14h (Portaria "
                           "STJ/GDG nº 1.010/2025) — não pode ser o primeiro dia (CPC, art. 224, § 1º)"));
        const Result rio = count(calendarAt(QStringLiteral("TJRJ"), {}), notice("20/04/2026", 5));
        QCOMPARE(rio.memory.at(3).note,
                 QStringLiteral("Sem expediente: Dia de São Jorge (Lei estadual 5.198/2008 (RJ))"));
        const Result holyWeek =
            count(calendarAt(QStringLiteral("TJDFT"), QStringLiteral("Brasília")), notice("30/03/2026", 5));
        QCOMPARE(holyWeek.memory.at(2).note,
                 QStringLiteral("Sem expediente: Quarta-feira Santa (Lei 11.697/2008, art. 60)"));
        const Result goAsh = count(calendarAt(QStringLiteral("TJGO"), {}), notice("13/02/2026", 5));
        QCOMPARE(goAsh.memory.at(5).note,
                 QStringLiteral(
                     "Início tardio: Quarta-feira de Cinzas, expediente a partir das 12h (Lei estadual "
                     "21.268/2022 (GO), art. 91, III) — não pode ser o primeiro dia (CPC, art. 224, § 1º)"));
        // A morning alone is a partial day too: it cannot be the last.
        const Result holyWednesday =
            count(calendarAt(QStringLiteral("TJPB"), QStringLiteral("João Pessoa")), notice("27/03/2026", 3));
        QCOMPARE(holyWednesday.memory.at(5).note,
                 QStringLiteral(
                     "Encerramento antecipado: Quarta-feira Santa, expediente só pela manhã (por ato do "
                     "tribunal em anos anteriores: levantamentos dos tribunais da Semana Santa de 2012 "
                     "(Migalhas) e de 2013 (Conjur); avisos do TJPB de 2022 e de 2023, como o "
                     "noticiaram) — não pode ser o último dia: o vencimento passa ao próximo dia de "
                     "expediente integral (CPC, art. 224, § 1º)"));
        // A day kept by practice says so, with the acts it was read in; the warning stays.
        const CourtCalendar saoLuis = calendarAt(QStringLiteral("TJMA"), QStringLiteral("São Luís"));
        const Result practice = count(saoLuis, notice("26/06/2026", 2));
        QCOMPARE(
            practice.memory.at(3).note,
            QStringLiteral("Sem expediente: São Pedro (por ato do tribunal em anos anteriores: resolução do "
                           "TJMA dos feriados de 2023, art. 1º, parágrafo único; Resolução-GP TJMA nº "
                           "131/2025)"));
        QCOMPARE(missingActNote(saoLuis, practice),
                 QStringLiteral(
                     "Sem o ato do tribunal para 2026: dias por lei; confira o calendário do tribunal"));
        // The TRF1 case placed by its number counts Maranhão's day with its law; without a place,
        // the due date's line says no state's or city's day was counted.
        const CourtCalendar saoLuisFederal =
            calendarAt(QStringLiteral("TRF1"),
                       LocalHolidays::comarcaOfOrigin(QStringLiteral("TRF1"), QStringLiteral("3700")));
        QCOMPARE(count(saoLuisFederal, notice("24/07/2026", 3)).memory.at(4).note,
                 QStringLiteral(
                     "Sem expediente: Adesão do Maranhão à Independência (Lei estadual 2.457/1964 (MA))"));
        QCOMPARE(unknownPlaceNote(saoLuisFederal), QString());
        QCOMPARE(unknownPlaceNote(calendarAt(QStringLiteral("TRF1"), {})),
                 QStringLiteral(
                     "Cidade do processo desconhecida: nenhum feriado estadual ou municipal foi contado; "
                     "escolha a comarca"));
        QCOMPARE(unknownPlaceNote(calendarAt(QStringLiteral("TRF3"), QStringLiteral("Dourados"))),
                 unknownPlaceNote(calendarAt(QStringLiteral("TRF1"), {})));
        // A court of one state knows its state, a superior court keeps no state's days.
        QCOMPARE(unknownPlaceNote(calendarAt(QStringLiteral("TRT2"), {})), QString());
        QCOMPARE(unknownPlaceNote(calendarAt(QStringLiteral("STJ"), {})), QString());
        const Result acre = count(calendarAt(QStringLiteral("TJAC"), {}), notice("18/11/2026", 2));
        QCOMPARE(acre.memory.at(1).note,
                 QStringLiteral("Sem expediente: Assinatura do Tratado de Petrópolis, de 17/11 (Lei estadual "
                                "57/1965 (AC); Lei estadual 2.126/2009 (AC))"));
    }

    // What the memory says of each day, the way a lawyer checks it.
    void memoryNotes() {
        const Result ash = count(calendarOf(QStringLiteral("TJSP")), notice("13/02/2026", 5));
        QCOMPARE(ash.memory.at(0),
                 (MemoryRow{day("13/02/2026"), Step::Notice, 0, QStringLiteral("Intimação")}));
        QCOMPARE(ash.memory.at(1).note, QStringLiteral("Sábado"));
        QCOMPARE(ash.memory.at(3).note,
                 QStringLiteral("Sem expediente: Carnaval (Provimento CSM nº 2.813/2025)"));
        QCOMPARE(ash.memory.at(5).note,
                 QStringLiteral(
                     "Início tardio: Quarta-feira de Cinzas, expediente a partir das 13h (Provimento CSM "
                     "nº 2.813/2025) — não pode ser o primeiro dia (CPC, art. 224, § 1º)"));
        QCOMPARE(ash.memory.at(6).note, QStringLiteral("Primeiro dia do prazo"));
        QCOMPARE(ash.memory.at(7).note, QString());
        QCOMPARE(ash.memory.back(),
                 (MemoryRow{day("25/02/2026"), Step::Due, 5, QStringLiteral("Vencimento")}));
        QCOMPARE(ash.summary,
                 QStringLiteral("5 dias úteis. Intimação em 13/02/2026; primeiro dia em 19/02/2026 "
                                "(quinta-feira); vencimento em 25/02/2026 (quarta-feira)."));

        const Result last = count(calendarOf(QStringLiteral("TJSP")), notice("09/02/2026", 5));
        QCOMPARE(last.memory.at(9).note,
                 QStringLiteral(
                     "Início tardio: Quarta-feira de Cinzas, expediente a partir das 13h (Provimento CSM "
                     "nº 2.813/2025) — não pode ser o último dia: o vencimento passa ao próximo dia de "
                     "expediente integral (CPC, art. 224, § 1º)"));
        QCOMPARE(last.memory.back(),
                 (MemoryRow{day("19/02/2026"), Step::Due, 0, QStringLiteral("Vencimento prorrogado")}));

        const Result middle = count(calendarOf(QStringLiteral("TJSP")), notice("12/02/2026", 5));
        QCOMPARE(middle.memory.at(6).note,
                 QStringLiteral(
                     "Início tardio: Quarta-feira de Cinzas, expediente a partir das 13h (Provimento CSM "
                     "nº 2.813/2025): conta no curso do prazo"));

        const Result criminal =
            count(calendarOf(QStringLiteral("TJSP")), notice("09/03/2026", 5, Counting::CalendarDays));
        QCOMPARE(criminal.memory.at(5).note,
                 QStringLiteral("Sábado — não pode ser o último dia: o vencimento passa ao "
                                "próximo dia de expediente integral (CPP, art. 798, § 3º)"));

        const Result holiday = count(calendarOf(QStringLiteral("TJSP")), notice("21/04/2026", 15));
        QCOMPARE(holiday.memory.at(0).note,
                 QStringLiteral("Intimação — Sem expediente: Tiradentes (Provimento CSM nº 2.813/2025)"));
        QCOMPARE(holiday.memory.at(1).note,
                 QStringLiteral("Intimação considerada feita no primeiro dia com expediente"));
        QCOMPARE(holiday.summary,
                 QStringLiteral("15 dias úteis. Intimação em 21/04/2026, considerada feita em 22/04/2026; "
                                "primeiro dia em 23/04/2026 (quinta-feira); vencimento em 14/05/2026 "
                                "(quinta-feira)."));

        const Result gazette =
            count(calendarOf(QStringLiteral("TJSP")), request(Event::GazetteAvailability, "06/03/2026", 15));
        QCOMPARE(gazette.memory.at(0).note, QStringLiteral("Disponibilização no DJEN"));
        QCOMPARE(gazette.memory.at(3).note,
                 QStringLiteral("Publicação: primeiro dia útil após a disponibilização "
                                "(Lei 11.419/2006, art. 4º, § 3º)"));
        QCOMPARE(gazette.summary,
                 QStringLiteral("15 dias úteis. Disponibilização no DJEN em 06/03/2026, publicação em "
                                "09/03/2026; primeiro dia em 10/03/2026 (terça-feira); vencimento em "
                                "30/03/2026 (segunda-feira)."));

        const Result opened =
            count(calendarOf(QStringLiteral("TJSP")), electronic("02/03/2026", "04/03/2026", 15));
        QCOMPARE(opened.memory.at(0).note, QStringLiteral("Envio pelo Domicílio Judicial Eletrônico"));
        QCOMPARE(opened.memory.at(1).note, QStringLiteral("1º dia para a consulta"));
        QCOMPARE(opened.memory.at(2).note,
                 QStringLiteral("Consulta: intimação (Lei 11.419/2006, art. 5º, § 1º)"));
        QCOMPARE(opened.summary,
                 QStringLiteral("15 dias úteis. Envio pelo Domicílio Judicial Eletrônico em 02/03/2026, "
                                "intimação pela consulta em 04/03/2026; primeiro dia em 05/03/2026 "
                                "(quinta-feira); vencimento em 25/03/2026 (quarta-feira)."));
        const Result late =
            count(calendarOf(QStringLiteral("TJSP")), electronic("02/03/2026", "20/03/2026", 5));
        QCOMPARE(late.memory.at(10).note,
                 QStringLiteral(
                     "10º dia sem consulta: intimação tácita (Lei 11.419/2006, art. 5º, § 3º); a consulta "
                     "em 20/03/2026 veio depois do 10º dia"));
        QVERIFY(late.summary.contains(QStringLiteral("intimação tácita em 12/03/2026")));

        const Result suspended = count(calendarOf(QStringLiteral("TJSP")), notice("15/12/2026", 15));
        QCOMPARE(suspended.memory.at(5).note,
                 QStringLiteral("Prazos suspensos de 20/12 a 20/01 (CPC, art. 220; CPP, art. 798-A)"));

        const Result liftedCount = count(calendarOf(QStringLiteral("TJSP")),
                                         lifted(notice("17/12/2026", 5, Counting::CalendarDays)));
        QCOMPARE(liftedCount.memory.at(4).note,
                 QStringLiteral(
                     "Sem expediente: Recesso forense (Resolução CNJ nº 244/2016) — suspensão de fim de "
                     "ano afastada para este prazo"));
        QCOMPARE(liftedCount.summary,
                 QStringLiteral("5 dias corridos, sem a suspensão de fim de ano. Intimação em "
                                "17/12/2026; primeiro dia em 18/12/2026 (sexta-feira); "
                                "vencimento em 07/01/2027 (quinta-feira)."));

        const Result twice = count(calendarOf(QStringLiteral("TRF3")), doubled(notice("02/03/2026", 15)));
        QCOMPARE(twice.memory.at(30).note,
                 QStringLiteral("Sem expediente: Quarta-feira Santa (Lei 5.010/1966, art. 62, II)"));
        QCOMPARE(twice.summary,
                 QStringLiteral("15 dias úteis, em dobro: 30. Intimação em 02/03/2026; primeiro dia em "
                                "03/03/2026 (terça-feira); vencimento em 16/04/2026 (quinta-feira)."));
    }

    void requestsThatCannotBeCounted_data() {
        QTest::addColumn<Request>("made");
        QTest::addColumn<QString>("message");
        QTest::newRow("no date") << notice("", 15)
                                 << QStringLiteral("Informe a data do evento (dd/mm/aaaa).");
        QTest::newRow("no days") << notice("02/03/2026", 0)
                                 << QStringLiteral("O prazo deve ter de 1 a 730 dias.");
        QTest::newRow("too many days")
            << notice("02/03/2026", 731) << QStringLiteral("O prazo deve ter de 1 a 730 dias.");
        QTest::newRow("days that would overflow when doubled")
            << doubled(notice("02/03/2026", std::numeric_limits<int>::max()))
            << QStringLiteral("O prazo deve ter de 1 a 730 dias.");
        QTest::newRow("negative days")
            << notice("02/03/2026", -5) << QStringLiteral("O prazo deve ter de 1 a 730 dias.");
        QTest::newRow("opened before it was sent")
            << electronic("02/03/2026", "01/03/2026", 15)
            << QStringLiteral("A data de abertura (01/03/2026) é anterior à do envio (02/03/2026).");
        QTest::newRow("another century")
            << notice("01/01/1800", 15)
            << QStringLiteral("A data 01/01/1800 está fora do intervalo aceito (1900 a 2199).");
    }
    void requestsThatCannotBeCounted() {
        QFETCH(Request, made);
        QFETCH(QString, message);
        QCOMPARE(failureOf(calendarOf(QStringLiteral("TJSP")), made), message);
    }

    // The longest count ends; a calendar closed for decades is refused, not walked for ever.
    void countsAreBounded() {
        const Result longest =
            count(calendarOf(QStringLiteral("TJSP")), doubled(notice("02/03/2026", kMaxDays)));
        QCOMPARE(longest.days, 2 * kMaxDays);
        QVERIFY(longest.due.year() > 2031);
        QList<CourtDay> closed;
        for (QDate date(2026, 3, 3); date.year() < 2050; date = date.addDays(1))
            closed.append({date,
                           CourtDay::Kind::NoService,
                           QStringLiteral("Fechado"),
                           QStringLiteral("Escritório"),
                           {},
                           CourtDay::Origin::Office});
        const CourtCalendar shut(QStringLiteral("TJSP"), false, {}, closed);
        QCOMPARE(
            failureOf(shut, notice("02/03/2026", 5)),
            QStringLiteral("O prazo não pôde ser contado: o calendário do TJSP não tem dias com expediente "
                           "bastantes depois de 02/03/2026."));
    }

    // The warning date: days with service before the due date, counted back by hand.
    void warningDates_data() {
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("serviceDays");
        QTest::addColumn<QString>("warning");
        QTest::newRow("two days, a plain week") << "14/05/2026" << kDefaultWarningDays << "12/05/2026";
        QTest::newRow("two days, over Holy Week") << "06/04/2026" << 2 << "31/03/2026";
        QTest::newRow("two days, inside the suspension") << "21/01/2027" << 2 << "19/01/2027";
        QTest::newRow("two days, over the recess") << "07/01/2027" << 2 << "17/12/2026";
        QTest::newRow("five days, Ash Wednesday has service") << "25/02/2026" << 5 << "18/02/2026";
        QTest::newRow("none") << "25/02/2026" << 0 << "25/02/2026";
    }
    void warningDates() {
        QFETCH(QString, due);
        QFETCH(int, serviceDays);
        QFETCH(QString, warning);
        QCOMPARE(warningDate(calendarOf(QStringLiteral("TJSP")), day(qPrintable(due)), serviceDays),
                 day(qPrintable(warning)));
        QVERIFY(!warningDate(calendarOf(QStringLiteral("TJSP")), QDate(), serviceDays).isValid());
    }

    // A day added to a court's calendar: the deadlines whose span holds it are recounted,
    // and only a count that passes over it in a way that matters moves; the others, counted
    // again, keep their due dates.
    void recountAfterADayIsAdded() {
        const QList<Request> kept = {notice("13/02/2026", 5), notice("21/04/2026", 15),
                                     request(Event::GazetteAvailability, "06/03/2026", 15),
                                     electronic("02/03/2026", "", 15), notice("15/12/2026", 15)};
        const CourtCalendar& before = calendarOf(QStringLiteral("TJSP"));
        QList<Span> spans;
        QList<QDate> dues;
        for (const Request& made : kept) {
            const Result result = count(before, made);
            spans.append(spanOf(made, result.due));
            dues.append(result.due);
            QCOMPARE(spans.back().first, result.span().first);
        }
        QCOMPARE(dues, (QList<QDate>{day("25/02/2026"), day("14/05/2026"), day("30/03/2026"),
                                     day("06/04/2026"), day("05/02/2027")}));

        auto recounted = [&](const CourtDay& added) {
            const CourtCalendar after(QStringLiteral("TJSP"), false,
                                      CourtActs::shipped().ofCourt(QStringLiteral("TJSP")), {added});
            QList<QDate> moved;
            for (qsizetype i = 0; i < kept.size(); ++i)
                moved.append(count(after, kept.at(i)).due);
            return moved;
        };
        // An outage of the whole day on Tuesday 24/02/2026: the first deadline's 4th day.
        const CourtDay outage{day("24/02/2026"),
                              CourtDay::Kind::NoService,
                              QStringLiteral("Indisponibilidade do PJe"),
                              QStringLiteral("Escritório"),
                              {},
                              CourtDay::Origin::Office};
        QCOMPARE(crossing(spans, outage.date), (QList<qsizetype>{0}));
        QList<QDate> expected = dues;
        expected[0] = day("26/02/2026");
        QCOMPARE(recounted(outage), expected);
        const Result again =
            count(CourtCalendar(QStringLiteral("TJSP"), false,
                                CourtActs::shipped().ofCourt(QStringLiteral("TJSP")), {outage}),
                  kept.front());
        QCOMPARE(tokensOf(again), expanded(QStringLiteral("N - - - - - 1 2 - - 3 - 4 5")));
        QCOMPARE(again.memory.at(11).note,
                 QStringLiteral("Sem expediente: Indisponibilidade do PJe (Escritório)"));

        // Service from 13h on Wednesday 25/03/2026, in the course of two counts: both are
        // recounted, neither moves.
        const CourtDay late{day("25/03/2026"),
                            CourtDay::Kind::LateStart,
                            QStringLiteral("Indisponibilidade do PJe"),
                            QStringLiteral("Escritório"),
                            {},
                            CourtDay::Origin::Office};
        QCOMPARE(crossing(spans, late.date), (QList<qsizetype>{2, 3}));
        QCOMPARE(recounted(late), dues);

        // The same outage on the day the gazette deadline falls due moves it to the next day.
        const CourtDay onDue{day("30/03/2026"),
                             CourtDay::Kind::EarlyEnd,
                             QStringLiteral("Encerramento às 15h"),
                             QStringLiteral("Escritório"),
                             {},
                             CourtDay::Origin::Office};
        QCOMPARE(crossing(spans, onDue.date), (QList<qsizetype>{2, 3}));
        expected = dues;
        expected[2] = day("31/03/2026");
        QCOMPARE(recounted(onDue), expected);

        // A day outside every span moves nothing.
        const CourtDay elsewhere{day("10/09/2026"),
                                 CourtDay::Kind::NoService,
                                 QStringLiteral("Feriado municipal"),
                                 QStringLiteral("Escritório"),
                                 {},
                                 CourtDay::Origin::Office};
        QVERIFY(crossing(spans, elsewhere.date).isEmpty());
        QCOMPARE(recounted(elsewhere), dues);
    }

    void texts() {
        QStringList events;
        for (Event event : Deadlines::events())
            events.append(eventText(event));
        QCOMPARE(events, (QStringList{QStringLiteral("Intimação"), QStringLiteral("Disponibilização no DJEN"),
                                      QStringLiteral("Intimação pelo Domicílio Judicial Eletrônico")}));
        QCOMPARE(countingText(Counting::BusinessDays), QStringLiteral("Dias úteis"));
        QCOMPARE(countingText(Counting::CalendarDays), QStringLiteral("Dias corridos"));
        QCOMPARE(dateWithWeekday(day("19/02/2026")), QStringLiteral("19/02/2026 (quinta-feira)"));
        QVERIFY(inYearEndSuspension(day("20/12/2026")));
        QVERIFY(inYearEndSuspension(day("20/01/2027")));
        QVERIFY(!inYearEndSuspension(day("19/12/2026")));
        QVERIFY(!inYearEndSuspension(day("21/01/2027")));
    }

    // The usual deadlines: the list a new installation starts with, the office's file read
    // with a message for each line that is not a deadline, and written back in the
    // settings files' form.
    void usualDeadlines() {
        using UsualDeadlines::Entry;
        const QList<Entry> defaults = UsualDeadlines::defaults();
        QStringList lines;
        for (const Entry& entry : defaults)
            lines.append(UsualDeadlines::lineOf(entry));
        QCOMPARE(lines, (QStringList{"Contestação; 15; úteis", "Réplica; 15; úteis", "Apelação; 15; úteis",
                                     "Contrarrazões; 15; úteis", "Embargos de Declaração; 5; úteis",
                                     "Agravo de Instrumento; 15; úteis", "Recurso Inominado; 10; úteis",
                                     "Recurso Ordinário trabalhista; 8; úteis",
                                     "Embargos de Declaração trabalhistas; 5; úteis",
                                     "Apelação criminal; 5; corridos"}));

        const UsualDeadlines::List read = UsualDeadlines::parse(
            QStringLiteral("# comentário\r\n\r\nContestação; 15\r\nHabeas corpus; 5; Dias Corridos\r\n"
                           "Manifestação; quinze; úteis\r\nRecurso; 15; semanas\r\n; 5\r\nSó a descrição\r\n"
                           "Embargos; 0\r\nAgravo interno; 15; uteis; sim\r\n"),
            QStringLiteral("prazos.txt"));
        QCOMPARE(read.entries, (QList<Entry>{{QStringLiteral("Contestação"), 15, Counting::BusinessDays},
                                             {QStringLiteral("Habeas corpus"), 5, Counting::CalendarDays}}));
        QCOMPARE(read.problems,
                 (QStringList{"prazos.txt, linha 5: os dias devem ser um número de 1 a 730.",
                              "prazos.txt, linha 6: a contagem deve ser \"úteis\" ou \"corridos\".",
                              "prazos.txt, linha 7: falta a descrição.",
                              "prazos.txt, linha 8: esperado \"descrição; dias; úteis ou corridos\".",
                              "prazos.txt, linha 9: os dias devem ser um número de 1 a 730.",
                              "prazos.txt, linha 10: esperado \"descrição; dias; úteis ou corridos\"."}));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prazos.txt"));
        QCOMPARE(UsualDeadlines::read(path).entries, defaults);
        UsualDeadlines::write(path, defaults);
        QVERIFY(bytesOf(path).startsWith("# Prazos usuais: descri\xE7\xE3o; dias; \xFAteis ou corridos\r\n"
                                         "Contesta\xE7\xE3o; 15; \xFAteis\r\n"));
        const UsualDeadlines::List again = UsualDeadlines::read(path);
        QCOMPARE(again.entries, defaults);
        QVERIFY(again.problems.isEmpty());
        writeFile(path, QByteArray(UsualDeadlines::kMaxBytes + 1, 'x'));
        QVERIFY_THROWS_EXCEPTION(AppError, UsualDeadlines::read(path));

        QCOMPARE(
            UsualDeadlines::lineOf({QStringLiteral("Multa de 10%2; art. 523"), 15, Counting::BusinessDays}),
            QStringLiteral("Multa de 10%2, art. 523; 15; úteis"));
        QCOMPARE(UsualDeadlines::find(defaults, QStringLiteral("  apelacao CRIMINAL "))->counting,
                 Counting::CalendarDays);
        QCOMPARE(UsualDeadlines::find(defaults, QStringLiteral("contestacao"))->days, 15);
        QVERIFY(!UsualDeadlines::find(defaults, QStringLiteral("Apelação adesiva")));
    }
};

QTEST_GUILESS_MAIN(TestDeadlines)
#include "tst_deadlines.moc"
