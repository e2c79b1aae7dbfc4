// The courts' calendars: Easter against a table of known dates, the days the law gives
// every court and the Union courts, the shipped acts of TJSP and TRF3 for 2026, the office's
// own days merged in (the whole court's and a comarca's), and the calendar files read as
// hostile input: every fault a Portuguese message naming the file and the line.

#include "common/apperror.h"
#include "courts/courtacts.h"
#include "courts/courtcalendar.h"
#include "courts/courtlist.h"
#include "courts/holidays.h"
#include "courts/localholidays.h"
#include "files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), u"dd/MM/yyyy");
}

// The weekdays of a year without service, as "dd/mm" texts: what a lawyer marks on the
// year's wall calendar.
QStringList closedWeekdays(const CourtCalendar& calendar, int year) {
    QStringList closed;
    for (QDate date(year, 1, 1); date.year() == year; date = date.addDays(1))
        if (date.dayOfWeek() < Qt::Saturday && !calendar.hasService(date))
            closed.append(date.toString(u"dd/MM"));
    return closed;
}

QStringList partialDays(const CourtCalendar& calendar, int year) {
    QStringList partial;
    for (QDate date(year, 1, 1); date.year() == year; date = date.addDays(1))
        if (calendar.hasService(date) && !calendar.hasFullService(date))
            partial.append(date.toString(u"dd/MM"));
    return partial;
}

QString failureOf(const QByteArray& bytes) {
    try {
        CourtActFile::parse(bytes, QStringLiteral("TJSP-2026.txt"));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(lido sem erro)");
}

const QByteArray kHeader = "Tribunal: TJSP\nAno: 2026\nAto: Provimento CSM nº 2.813/2025\n";

CourtDay officeDay(const char* date, CourtDay::Kind kind, const char* reason, const char* comarca = "") {
    return {day(date),
            kind,
            QString::fromUtf8(reason),
            QStringLiteral("Escritório"),
            QString::fromUtf8(comarca),
            CourtDay::Origin::Office};
}

} // namespace

class TestCourtCalendar : public QObject {
    Q_OBJECT

  private slots:
    // Easter Sunday of every year from 1990 to 2100, from a table of the dates.
    void easterAgainstKnownDates() {
        static const char* const known[] = {
            "15/04/1990", "31/03/1991", "19/04/1992", "11/04/1993", "03/04/1994", "16/04/1995", "07/04/1996",
            "30/03/1997", "12/04/1998", "04/04/1999", "23/04/2000", "15/04/2001", "31/03/2002", "20/04/2003",
            "11/04/2004", "27/03/2005", "16/04/2006", "08/04/2007", "23/03/2008", "12/04/2009", "04/04/2010",
            "24/04/2011", "08/04/2012", "31/03/2013", "20/04/2014", "05/04/2015", "27/03/2016", "16/04/2017",
            "01/04/2018", "21/04/2019", "12/04/2020", "04/04/2021", "17/04/2022", "09/04/2023", "31/03/2024",
            "20/04/2025", "05/04/2026", "28/03/2027", "16/04/2028", "01/04/2029", "21/04/2030", "13/04/2031",
            "28/03/2032", "17/04/2033", "09/04/2034", "25/03/2035", "13/04/2036", "05/04/2037", "25/04/2038",
            "10/04/2039", "01/04/2040", "21/04/2041", "06/04/2042", "29/03/2043", "17/04/2044", "09/04/2045",
            "25/03/2046", "14/04/2047", "05/04/2048", "18/04/2049", "10/04/2050", "02/04/2051", "21/04/2052",
            "06/04/2053", "29/03/2054", "18/04/2055", "02/04/2056", "22/04/2057", "14/04/2058", "30/03/2059",
            "18/04/2060", "10/04/2061", "26/03/2062", "15/04/2063", "06/04/2064", "29/03/2065", "11/04/2066",
            "03/04/2067", "22/04/2068", "14/04/2069", "30/03/2070", "19/04/2071", "10/04/2072", "26/03/2073",
            "15/04/2074", "07/04/2075", "19/04/2076", "11/04/2077", "03/04/2078", "23/04/2079", "07/04/2080",
            "30/03/2081", "19/04/2082", "04/04/2083", "26/03/2084", "15/04/2085", "31/03/2086", "20/04/2087",
            "11/04/2088", "03/04/2089", "16/04/2090", "08/04/2091", "30/03/2092", "12/04/2093", "04/04/2094",
            "24/04/2095", "15/04/2096", "31/03/2097", "20/04/2098", "12/04/2099", "28/03/2100",
        };
        QCOMPARE(std::size(known), std::size_t(2100 - 1990 + 1));
        for (int year = 1990; year <= 2100; ++year)
            QCOMPARE(CourtHolidays::easterSunday(year), day(known[year - 1990]));
    }

    void courtList() {
        QCOMPARE(CourtList::find(QStringLiteral("tjsp"))->acronym, QStringLiteral("TJSP"));
        QCOMPARE(CourtList::find(QStringLiteral("TJSP"))->segment, QStringLiteral("8.26"));
        for (const char* unionCourt : {"STF", "STJ", "TRF3", "TRT2", "TST", "TRE-SP", "STM"})
            QVERIFY2(CourtList::find(QString::fromLatin1(unionCourt))->ofTheUnion(), unionCourt);
        for (const char* stateCourt : {"TJSP", "TJRJ", "TJMSP"})
            QVERIFY2(!CourtList::find(QString::fromLatin1(stateCourt))->ofTheUnion(), stateCourt);
        QVERIFY(!CourtList::find(QStringLiteral("TJXX")));
        QVERIFY_THROWS_EXCEPTION(AppError, CourtCalendar::forCourt(QStringLiteral("TJXX"), CourtActs()));
    }

    // The weekdays without service of 2026, marked by hand on the year's calendar from the
    // task's lists: a state court without an act has the national days and the recess; TJSP
    // adds its act's days and Ash Wednesday from 13h; TRF3 the days of Lei 5.010/1966, art. 62.
    void closedWeekdays2026_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<bool>("withAct");
        QTest::addColumn<QStringList>("closed");
        QTest::addColumn<QStringList>("partial");
        const QStringList recess = {"21/12", "22/12", "23/12", "24/12", "25/12",
                                    "28/12", "29/12", "30/12", "31/12"};
        QTest::newRow("TJRJ, no act: São Jorge by state law")
            << "TJRJ" << false
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "03/04", "21/04",
                           "23/04", "01/05", "04/06", "07/09", "12/10", "02/11", "20/11"} +
                   recess
            << QStringList{};
        QTest::newRow("TJSP, Provimento CSM 2.813/2025")
            << "TJSP" << true
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "02/04", "03/04",
                           "20/04", "21/04", "01/05", "04/06", "05/06", "09/07", "10/07", "07/09",
                           "12/10", "28/10", "02/11", "20/11", "07/12", "08/12"} +
                   recess
            << QStringList{"18/02"};
        QTest::newRow("TRF3, no act, no comarca: Lei 5.010/1966 alone")
            << "TRF3" << false
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "01/04", "02/04", "03/04",
                           "21/04", "01/05", "04/06", "11/08", "07/09", "12/10", "02/11", "20/11", "08/12"} +
                   recess
            << QStringList{};
        QTest::newRow("TRT2, no act: a Union court in São Paulo keeps 9 de julho")
            << "TRT2" << false
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "01/04",
                           "02/04", "03/04", "21/04", "01/05", "04/06", "09/07", "11/08",
                           "07/09", "12/10", "02/11", "20/11", "08/12"} +
                   recess
            << QStringList{};
        QTest::newRow("STJ, Portaria STJ/GDG 1.010/2025")
            << "STJ" << true
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "01/04", "02/04", "03/04",
                           "21/04", "01/05", "04/06", "11/08", "07/09", "12/10", "02/11", "20/11", "08/12"} +
                   recess
            << QStringList{"18/02"};
        QTest::newRow("TJPR, Decreto Judiciário 621/2025: Dia da Justiça on 18/12")
            << "TJPR" << true
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "02/04",
                           "03/04", "20/04", "21/04", "01/05", "04/06", "05/06", "07/09",
                           "12/10", "30/10", "02/11", "20/11", "18/12"} +
                   recess
            << QStringList{};
        QTest::newRow("TJMS, Portaria 983/2025: Campo Grande's 26/08 stays its comarca's")
            << "TJMS" << true
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "18/02", "02/04",
                           "03/04", "20/04", "21/04", "01/05", "04/06", "05/06", "10/08", "11/08",
                           "07/09", "12/10", "30/10", "02/11", "20/11", "07/12", "08/12"} +
                   recess
            << QStringList{};
    }
    void closedWeekdays2026() {
        QFETCH(QString, court);
        QFETCH(bool, withAct);
        QFETCH(QStringList, closed);
        QFETCH(QStringList, partial);
        const CourtCalendar calendar = CourtCalendar::forCourt(court, CourtActs::shipped());
        QCOMPARE(calendar.act(2026) != nullptr, withAct);
        QCOMPARE(closedWeekdays(calendar, 2026), closed);
        QCOMPARE(partialDays(calendar, 2026), partial);
    }

    // Each day keeps its reason and act; where the act and the law both name a day, the act
    // comes first, and a holiday comes before the recess.
    void reasonsAndActs() {
        const CourtCalendar tjsp = CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped());
        const DayStatus ash = tjsp.status(day("18/02/2026"));
        QCOMPARE(ash.closure, CourtDay::Kind::LateStart);
        QCOMPARE(ash.why(),
                 QStringLiteral("Início tardio: Quarta-feira de Cinzas, expediente a partir das 13h "
                                "(Provimento CSM nº 2.813/2025)"));
        const DayStatus finados = tjsp.status(day("02/11/2026"));
        QCOMPARE(finados.entries.size(), 2);
        QCOMPARE(finados.entries.at(0).origin, CourtDay::Origin::Act);
        QCOMPARE(finados.entries.at(1).described(), QStringLiteral("Finados (Lei 662/1949)"));
        QCOMPARE(tjsp.status(day("25/12/2026")).why(),
                 QStringLiteral("Sem expediente: Natal (Lei 662/1949)"));
        QCOMPARE(tjsp.status(day("28/12/2026")).why(),
                 QStringLiteral("Sem expediente: Recesso forense (Resolução CNJ nº 244/2016)"));
        QCOMPARE(tjsp.status(day("21/02/2026")).why(), QStringLiteral("Sábado"));
        QCOMPARE(tjsp.status(day("19/02/2026")).why(), QString());

        const CourtCalendar trf3 = CourtCalendar::forCourt(QStringLiteral("TRF3"), CourtActs::shipped(), {},
                                                           QStringLiteral("São Paulo"));
        QCOMPARE(trf3.status(day("09/07/2026")).why(),
                 QStringLiteral(
                     "Sem expediente: Revolução Constitucionalista de 1932 (Lei estadual 9.497/1997 (SP))"));
        QCOMPARE(trf3.status(day("01/04/2026")).why(),
                 QStringLiteral("Sem expediente: Quarta-feira Santa (Lei 5.010/1966, art. 62, II)"));
        QCOMPARE(trf3.status(day("29/12/2026")).entries.front().source,
                 QStringLiteral("Lei 5.010/1966, art. 62, I"));
        // A Union court's Good Friday is a day of its Holy Week.
        const CourtCalendar trt2 = CourtCalendar::forCourt(QStringLiteral("TRT2"), CourtActs());
        QCOMPARE(trt2.status(day("03/04/2026")).entries.front().source,
                 QStringLiteral("Lei 5.010/1966, art. 62, II"));

        // Every entry of a year, in date order: TJSP 2026 lists its act's 19 days beside the law's.
        const QList<CourtDay> days = tjsp.days(2026);
        QCOMPARE(std::count_if(days.begin(), days.end(),
                               [](const CourtDay& d) { return d.origin == CourtDay::Origin::Act; }),
                 19);
        QVERIFY(std::is_sorted(days.begin(), days.end(),
                               [](const CourtDay& a, const CourtDay& b) { return a.date < b.date; }));
    }

    // A date that is not one has no service, and no year 0 is made up.
    void invalidDates() {
        const CourtCalendar tjsp = CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped());
        QVERIFY(!tjsp.hasService(QDate()));
        QVERIFY(!tjsp.hasFullService(QDate()));
        QCOMPARE(tjsp.status(QDate()).entries.size(), 0);
        QVERIFY(tjsp.days(0).isEmpty());
    }

    // 20 November is a national holiday from 2024 (Lei 14.759/2023).
    void consciousnessDayFrom2024() {
        const CourtCalendar tjrj = CourtCalendar::forCourt(QStringLiteral("TJRJ"), CourtActs());
        QVERIFY(tjrj.hasService(day("20/11/2023")));
        QVERIFY(!tjrj.hasService(day("20/11/2024")));
        QVERIFY(!tjrj.hasService(day("20/11/2026")));
        // Carnival and Corpus Christi follow Easter in any year: 2027's Easter is 28 March.
        QVERIFY(!tjrj.hasService(day("08/02/2027")));
        QVERIFY(!tjrj.hasService(day("09/02/2027")));
        QVERIFY(!tjrj.hasService(day("26/03/2027")));
        QVERIFY(!tjrj.hasService(day("27/05/2027")));
        QVERIFY(tjrj.hasFullService(day("10/02/2027")));
    }

    // Each state's and capital's days of 2026 and 2027, as the table of their laws gives them,
    // checked against the dates written from the laws: the days that move (Acre, Lei
    // 2.126/2009: to the week's Friday, or the Thursday before a Friday holiday; Alagoas, Lei
    // 7.530/2013: a Tuesday to the Monday) and the day that follows Easter (Espírito Santo).
    void localDays_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("capital");
        QTest::addColumn<QStringList>("days2026");
        QTest::addColumn<QStringList>("days2027");
        const QStringList none;
        auto both = [](const char* state, bool capital, const QStringList& days) {
            QTest::newRow(QStringLiteral("%1%2").arg(state, capital ? " capital" : "").toLatin1())
                << QString::fromLatin1(state) << capital << days << days;
        };
        QTest::newRow("AC") << "AC" << false
                            << QStringList{"22/01", "23/01", "08/03", "15/06", "05/09", "19/11"}
                            << QStringList{"22/01", "23/01", "12/03", "15/06", "05/09", "19/11"};
        QTest::newRow("AL") << "AL" << false << QStringList{"30/11", "24/06", "29/06", "16/09"}
                            << QStringList{"29/11", "24/06", "29/06", "16/09"};
        both("AM", false, {"05/09", "08/12"});
        both("AP", false, {"19/03", "15/05", "13/09"});
        both("BA", false, {"02/07"});
        both("CE", false, {"25/03"});
        both("DF", false, {"30/11"});
        QTest::newRow("ES") << "ES" << false << QStringList{"13/04"} << QStringList{"05/04"};
        both("GO", false, {"26/07"});
        both("MA", false, {"28/07"});
        both("MG", false, none);
        both("MS", false, {"11/10"});
        both("MT", false, none);
        both("PA", false, {"15/08"});
        both("PB", false, {"05/08"});
        both("PE", false, {"06/03"});
        both("PI", false, {"19/10"});
        both("PR", false, none);
        both("RJ", false, {"23/04"});
        both("RN", false, {"03/10"});
        both("RO", false, {"04/01", "18/06"});
        both("RR", false, {"05/10"});
        both("RS", false, {"20/09"});
        both("SC", false, none);
        both("SE", false, {"08/07"});
        both("SP", false, {"09/07"});
        both("TO", false, none);
        both("AL", true, {"27/08", "08/12"});
        both("AM", true, {"24/10"});
        both("AP", true, {"04/02"});
        both("BA", true, {"24/06", "08/12"});
        both("CE", true, {"19/03", "15/08"});
        both("ES", true, {"08/09"});
        both("GO", true, {"24/10"});
        both("MA", true, {"08/12"});
        both("MG", true, {"15/08", "08/12"});
        both("MS", true, {"13/06", "26/08"});
        both("MT", true, {"08/04", "08/12"});
        both("PB", true, {"24/06", "08/12"});
        both("PE", true, {"24/06", "16/07", "08/12"});
        both("PI", true, {"08/12"});
        both("PR", true, {"08/09"});
        both("RJ", true, {"20/01"});
        both("RO", true, {"24/01", "24/05"});
        both("RS", true, {"02/02"});
        both("SP", true, {"25/01"});
        for (const char* state : {"AC", "DF", "PA", "RN", "RR", "SC", "SE", "TO"})
            both(state, true, none);
    }
    void localDays() {
        QFETCH(QString, state);
        QFETCH(bool, capital);
        QFETCH(QStringList, days2026);
        QFETCH(QStringList, days2027);
        // Each day with its law, in its year.
        auto datesOf = [&](int year) {
            QStringList dates;
            for (const CourtDay& day :
                 capital ? LocalHolidays::capitalDays(state, year) : LocalHolidays::stateDays(state, year))
                dates << (day.source.isEmpty() || day.date.year() != year ? QStringLiteral("(sem lei)")
                                                                          : day.date.toString(u"dd/MM"));
            return dates;
        };
        QCOMPARE(datesOf(2026), days2026);
        QCOMPARE(datesOf(2027), days2027);
        QVERIFY(LocalHolidays::states().contains(state));
    }

    // The help lists every state's and capital's day the program counts, by its reason and
    // the number of its law or act.
    void theHelpListsEveryDay() {
        QFile source(QStringLiteral(VELMORA_HELP_SOURCE));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString help = QString::fromUtf8(source.readAll()).simplified();
        static const QRegularExpression number(QStringLiteral("\\d[\\d.]*/\\d{4}"));
        for (const LocalHolidays::Listed& listed : LocalHolidays::table()) {
            const QString day = listed.state + u' ' + listed.reason;
            QVERIFY2(help.contains(listed.reason), qPrintable(day));
            for (const QRegularExpressionMatch& law : number.globalMatch(listed.source))
                QVERIFY2(help.contains(law.captured()), qPrintable(day + u' ' + law.captured()));
        }
    }

    // Which state's and capital's days a court's calendar holds: a state court its state's, a
    // federal or labour court those of the state and city its comarca names, a superior court
    // none; a Federal District day binds the District's own court alone.
    void placesOfCourts_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("comarca");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("capital");
        QTest::addColumn<QString>("closed");
        QTest::newRow("TJRJ, the capital") << "TJRJ"
                                           << "Rio de Janeiro"
                                           << "RJ"
                                           << "Rio de Janeiro"
                                           << "";
        QTest::newRow("TJRJ, \"Capital\"") << "TJRJ"
                                           << "capital"
                                           << "RJ"
                                           << "Rio de Janeiro"
                                           << "";
        QTest::newRow("TJRJ, Niterói") << "TJRJ"
                                       << "Niterói"
                                       << "RJ"
                                       << ""
                                       << "";
        QTest::newRow("TRF3, São Paulo") << "TRF3"
                                         << "SÃO PAULO"
                                         << "SP"
                                         << "São Paulo"
                                         << "09/07/2026";
        QTest::newRow("TRF3, Campo Grande") << "TRF3"
                                            << "Campo Grande"
                                            << "MS"
                                            << "Campo Grande"
                                            << "11/10/2027";
        QTest::newRow("TRF3, Dourados/MS") << "TRF3"
                                           << "Dourados/MS"
                                           << "MS"
                                           << ""
                                           << "";
        QTest::newRow("TRF3, a city of no state") << "TRF3"
                                                  << "Dourados"
                                                  << ""
                                                  << ""
                                                  << "";
        QTest::newRow("TRF6, Uberlândia") << "TRF6"
                                          << "Uberlândia"
                                          << "MG"
                                          << ""
                                          << "";
        QTest::newRow("TRT15, Campinas") << "TRT15"
                                         << "Campinas"
                                         << "SP"
                                         << ""
                                         << "09/07/2026";
        QTest::newRow("STJ, Brasília") << "STJ"
                                       << "Brasília"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("TJDFT, Brasília") << "TJDFT"
                                         << "Brasília"
                                         << "DF"
                                         << "Brasília"
                                         << "30/11/2026";
        QTest::newRow("TRF1, Brasília") << "TRF1"
                                        << "Brasília"
                                        << "DF"
                                        << "Brasília"
                                        << "";
    }
    void placesOfCourts() {
        QFETCH(QString, court);
        QFETCH(QString, comarca);
        QFETCH(QString, state);
        QFETCH(QString, capital);
        QFETCH(QString, closed);
        const LocalHolidays::Place place = LocalHolidays::placeOf(*CourtList::find(court), comarca);
        QCOMPARE(place.state, state);
        QCOMPARE(place.capital, capital);
        const CourtCalendar calendar = CourtCalendar::forCourt(court, CourtActs(), {}, comarca);
        if (!closed.isEmpty())
            QVERIFY(!calendar.hasService(day(qPrintable(closed))));
        // The District's Dia do Evangélico binds neither a federal court nor a superior one there.
        if (court != u"TJDFT")
            QVERIFY(calendar.hasService(day("30/11/2026")));
    }

    // The office's own days join the court's: the whole court's apply everywhere, a
    // comarca's only to a calendar of that comarca (letter case and accents apart); the
    // strongest kind wins a date, and the office's reason comes first.
    void officeDaysMerged() {
        const QList<CourtDay> office = {
            officeDay("10/03/2026", CourtDay::Kind::NoService, "Indisponibilidade do sistema"),
            officeDay("19/03/2026", CourtDay::Kind::NoService, "Aniversário da cidade",
                      "São José dos Campos"),
            officeDay("11/03/2026", CourtDay::Kind::EarlyEnd, "Encerramento às 15h"),
            officeDay("16/02/2026", CourtDay::Kind::NoService, "Carnaval"),
            officeDay("21/04/2026", CourtDay::Kind::LateStart, "Engano: início tardio em feriado"),
        };
        const CourtCalendar city = CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped(),
                                                           office, QStringLiteral("SAO JOSE DOS CAMPOS"));
        const CourtCalendar other = CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped(),
                                                            office, QStringLiteral("Santos"));
        QVERIFY(!city.hasService(day("10/03/2026")));
        QVERIFY(!other.hasService(day("10/03/2026")));
        QVERIFY(!city.hasService(day("19/03/2026")));
        QVERIFY(other.hasFullService(day("19/03/2026")));
        QVERIFY(city.hasService(day("11/03/2026")));
        QVERIFY(!city.hasFullService(day("11/03/2026")));
        QCOMPARE(city.status(day("10/03/2026")).why(),
                 QStringLiteral("Sem expediente: Indisponibilidade do sistema (Escritório)"));
        const DayStatus carnival = city.status(day("16/02/2026"));
        QCOMPARE(carnival.entries.size(), 3);
        QCOMPARE(carnival.entries.at(0).origin, CourtDay::Origin::Office);
        QCOMPARE(carnival.entries.at(1).origin, CourtDay::Origin::Act);
        QCOMPARE(carnival.entries.at(2).origin, CourtDay::Origin::Law);
        const DayStatus tiradentes = city.status(day("21/04/2026"));
        QCOMPARE(tiradentes.closure, CourtDay::Kind::NoService);
        QCOMPARE(tiradentes.entries.back().origin, CourtDay::Origin::Office);
        // A calendar of the whole court takes the court's days alone.
        const CourtCalendar court =
            CourtCalendar::forCourt(QStringLiteral("TJSP"), CourtActs::shipped(), office);
        QVERIFY(court.hasFullService(day("19/03/2026")));
        QVERIFY(!court.hasService(day("10/03/2026")));
    }

    // The shipped files read as the office's imported ones; an imported act replaces the
    // shipped one of its court and year; an act written out reads back the same.
    void shippedActs() {
        const CourtActs shipped = CourtActs::shipped();
        QCOMPARE(shipped.all().size(), 4);
        const CourtAct* tjsp = shipped.find(QStringLiteral("tjsp"), 2026);
        QVERIFY(tjsp);
        QCOMPARE(tjsp->acts, QStringList{QStringLiteral("Provimento CSM nº 2.813/2025")});
        QCOMPARE(tjsp->days.size(), 19);
        QCOMPARE(tjsp->name, QStringLiteral("TJSP-2026.txt"));
        const CourtAct* stj = shipped.find(QStringLiteral("STJ"), 2026);
        QVERIFY(stj);
        QCOMPARE(stj->acts, QStringList{QStringLiteral("Portaria STJ/GDG nº 1.010/2025")});
        QCOMPARE(stj->days.size(), 17);
        QCOMPARE(shipped.find(QStringLiteral("TJPR"), 2026)->acts.size(), 3);
        QCOMPARE(shipped.find(QStringLiteral("TJMS"), 2026)->days.size(), 20);
        QVERIFY(!shipped.find(QStringLiteral("TRF3"), 2026));
        QVERIFY(!shipped.find(QStringLiteral("TJSP"), 2027));

        const CourtAct again = CourtActFile::parse(CourtActFile::encode(*tjsp), tjsp->name);
        QCOMPARE(again.court, tjsp->court);
        QCOMPARE(again.year, tjsp->year);
        QCOMPARE(again.acts, tjsp->acts);
        QCOMPARE(again.days, tjsp->days);

        CourtActs acts = shipped;
        acts.add(CourtActFile::parse(kHeader + "03/03/2026; Sem expediente; Indisponibilidade\n",
                                     QStringLiteral("importado.txt")));
        QCOMPARE(acts.all().size(), 4);
        QCOMPARE(acts.find(QStringLiteral("TJSP"), 2026)->days.size(), 1);
        const CourtCalendar calendar = CourtCalendar::forCourt(QStringLiteral("TJSP"), acts);
        QVERIFY(!calendar.hasService(day("03/03/2026")));
        QVERIFY(calendar.hasService(day("20/04/2026"))); // the shipped act's day is gone
    }

    // The encodings an office's file may come in, and its line breaks.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray days = "18/02/2026; In\xC3\xAD"
                                "cio tardio; Quarta-feira de Cinzas; S\xC3\xA3o Paulo\n";
        QTest::newRow("UTF-8") << kHeader + days;
        QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + kHeader + days;
        QTest::newRow("Windows-1252, CR LF")
            << QByteArray("Tribunal: TJSP\r\nAno: 2026\r\nAto: Provimento CSM n\xBA 2.813/2025\r\n"
                          "18/02/2026; In\xED"
                          "cio tardio; Quarta-feira de Cinzas; S\xE3o Paulo\r\n");
        QTest::newRow("kind without accents, blanks")
            << kHeader + "  18/02/2026 ;inicio TARDIO;  Quarta-feira \t de  Cinzas ;São Paulo  \n";
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        const CourtAct act = CourtActFile::parse(bytes, QStringLiteral("x.txt"));
        QCOMPARE(act.acts, QStringList{QStringLiteral("Provimento CSM nº 2.813/2025")});
        QCOMPARE(act.days.size(), 1);
        QCOMPARE(act.days.front().kind, CourtDay::Kind::LateStart);
        QCOMPARE(act.days.front().reason, QStringLiteral("Quarta-feira de Cinzas"));
        QCOMPARE(act.days.front().comarca, QStringLiteral("São Paulo"));
        QCOMPARE(act.days.front().source, QStringLiteral("Provimento CSM nº 2.813/2025"));
    }

    // Hostile and mistaken files: each refused with what is wrong and where.
    void hostileFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString at = QStringLiteral("Calendário \"TJSP-2026.txt\", linha %1: %2");
        QTest::newRow("empty") << QByteArray()
                               << QStringLiteral("Calendário \"TJSP-2026.txt\": faltam o Tribunal e o Ano.");
        QTest::newRow("no year") << QByteArray("Tribunal: TJSP\n")
                                 << QStringLiteral(
                                        "Calendário \"TJSP-2026.txt\": faltam o Tribunal e o Ano.");
        QTest::newRow("binary") << QByteArray("Tribunal: TJSP\n\0\x01\x02", 18)
                                << QStringLiteral("Calendário \"TJSP-2026.txt\": o arquivo não é de texto.");
        QTest::newRow("too large") << QByteArray(CourtActFile::kMaxBytes + 1, '#')
                                   << QStringLiteral(
                                          "Calendário \"TJSP-2026.txt\": o arquivo é grande demais "
                                          "(o limite é 1024 KB).");
        QTest::newRow("long line") << kHeader + "# " + QByteArray(500, 'x') + "\n"
                                   << at.arg(4).arg("linha longa demais (mais de 500 caracteres).");
        QTest::newRow("control character")
            << kHeader + "16/02/2026; Sem expediente; Carna\x1b[2Jval\n"
            << at.arg(4).arg("a linha tem caracteres de controle: o arquivo não é um calendário em texto.");
        QTest::newRow("unknown field")
            << QByteArray("Tribunal: TJSP\nAnno: 2026\n")
            << at.arg(2).arg("\"Anno\" não é um campo do calendário (use Tribunal, "
                             "Ano ou Ato).");
        QTest::newRow("neither field nor day")
            << kHeader + "Carnaval\n"
            << at.arg(4).arg(
                   "esperado \"Tribunal:\", \"Ano:\", \"Ato:\" ou um dia \"dd/mm/aaaa; tipo; motivo\".");
        QTest::newRow("unknown court")
            << QByteArray("Tribunal: TJXX\n") << at.arg(1).arg("tribunal \"TJXX\" desconhecido.");
        QTest::newRow("court twice") << QByteArray("Tribunal: TJSP\nTribunal: TRF3\n")
                                     << at.arg(2).arg("o tribunal já foi dado.");
        QTest::newRow("year of two digits") << QByteArray("Tribunal: TJSP\nAno: 26\n")
                                            << at.arg(2).arg("ano \"26\" inválido (de 1900 a 2199).");
        QTest::newRow("year with a placeholder") << QByteArray("Tribunal: TJSP\nAno: %2\n")
                                                 << at.arg(2).arg("ano \"%2\" inválido (de 1900 a 2199).");
        QTest::newRow("year out of range") << QByteArray("Tribunal: TJSP\nAno: 9999\n")
                                           << at.arg(2).arg("ano \"9999\" inválido (de 1900 a 2199).");
        QTest::newRow("year twice") << QByteArray("Tribunal: TJSP\nAno: 2026\nAno: 2027\n")
                                    << at.arg(3).arg("o ano já foi dado.");
        QTest::newRow("empty act") << QByteArray("Tribunal: TJSP\nAno: 2026\nAto:   \n")
                                   << at.arg(3).arg("falta o ato.");
        QTest::newRow("day before the act")
            << QByteArray("Tribunal: TJSP\nAno: 2026\n16/02/2026; Sem expediente; Carnaval\n")
            << at.arg(3).arg("dê Tribunal, Ano e Ato antes dos dias.");
        QTest::newRow("no such date") << kHeader + "31/02/2026; Sem expediente; Carnaval\n"
                                      << at.arg(4).arg("data inválida \"31/02/2026\" (use dd/mm/aaaa).");
        QTest::newRow("date of another form")
            << kHeader + "2026-02-16; Sem expediente; Carnaval\n"
            << at.arg(4).arg("data inválida \"2026-02-16\" (use dd/mm/aaaa).");
        QTest::newRow("another year") << kHeader + "16/02/2025; Sem expediente; Carnaval\n"
                                      << at.arg(4).arg("a data 16/02/2025 não é do ano 2026.");
        QTest::newRow("unknown kind")
            << kHeader + "16/02/2026; Feriado; Carnaval\n"
            << at.arg(4).arg(
                   "tipo \"Feriado\" desconhecido (use Sem expediente, Início tardio ou Encerramento "
                   "antecipado).");
        QTest::newRow("no reason") << kHeader + "16/02/2026; Sem expediente;  \n"
                                   << at.arg(4).arg("falta o motivo.");
        QTest::newRow("long reason") << kHeader + "16/02/2026; Sem expediente; " + QByteArray(201, 'x') + "\n"
                                     << at.arg(4).arg("o motivo tem mais de 200 caracteres.");
        QTest::newRow("two fields")
            << kHeader + "16/02/2026; Sem expediente\n"
            << at.arg(4).arg("esperado \"dd/mm/aaaa; tipo; motivo\", e a comarca quando o dia é só dela.");
        QTest::newRow("five fields")
            << kHeader + "16/02/2026; Sem expediente; Carnaval; Santos; Guarujá\n"
            << at.arg(4).arg("esperado \"dd/mm/aaaa; tipo; motivo\", e a comarca quando o dia é só dela.");
        QTest::newRow("date twice")
            << kHeader + "16/02/2026; Sem expediente; Carnaval\n# again\n16/02/2026; Início tardio; Outro\n"
            << at.arg(6).arg("o dia 16/02/2026 já foi dado na linha 4.");
        QTest::newRow("date twice for a comarca")
            << kHeader +
                   "16/02/2026; Sem expediente; Carnaval; Santos\n16/02/2026; Sem expediente; X; SANTOS\n"
            << at.arg(5).arg("o dia 16/02/2026 já foi dado na linha 4.");
        QByteArray many = kHeader;
        for (int i = 0; i <= CourtActFile::kMaxDays; ++i)
            many += "02/03/2026; Sem expediente; Feriado municipal; Comarca " + QByteArray::number(i) + "\n";
        QTest::newRow("too many days") << many << at.arg(5004).arg("dias demais (o limite é 5000).");
    }
    void hostileFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(failureOf(bytes), message);
    }

    // A day given for the court and again for a comarca is two days; the file read from
    // disk is named by its file name; a device is refused by its size.
    void filesOnDisk() {
        const CourtAct act = CourtActFile::parse(
            kHeader + "16/02/2026; Sem expediente; Carnaval\n16/02/2026; Sem expediente; Carnaval; Santos\n",
            QStringLiteral("x.txt"));
        QCOMPARE(act.days.size(), 2);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TJSP-2026.txt"));
        writeFile(path, kHeader + "16/02/2026; Sem expediente; Carnaval\n");
        QCOMPARE(CourtActFile::read(path).name, QStringLiteral("TJSP-2026.txt"));
        QVERIFY_THROWS_EXCEPTION(AppError, CourtActFile::read(dir.filePath(QStringLiteral("nenhum.txt"))));
        try {
            CourtActFile::read(QStringLiteral("/dev/zero"));
            QFAIL("/dev/zero was read");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("grande demais")), qPrintable(error.message()));
        }
        QCOMPARE(CourtActFile::fileName(QStringLiteral("TRF3"), 2027), QStringLiteral("TRF3-2027.txt"));
    }
};

QTEST_GUILESS_MAIN(TestCourtCalendar)
#include "tst_courtcalendar.moc"
