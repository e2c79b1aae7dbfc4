// The courts' calendars: Easter against a table of known dates, the days the law gives
// every court and the Union courts, the shipped acts of TJSP and TRF3 for 2026, the office's
// own days merged in (the whole court's and a comarca's), and the calendar files read as
// hostile input: every fault a Portuguese message naming the file and the line.

#include "common/apperror.h"
#include "courts/courtacts.h"
#include "courts/courtcalendar.h"
#include "courts/courtlist.h"
#include "courts/courtorganisation.h"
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
        QTest::newRow("TJRJ, no act: São Jorge by state law, Lei 6.956/2015 art. 66")
            << "TJRJ" << false
            << QStringList{"01/01", "02/01", "05/01", "06/01", "16/02", "17/02", "18/02", "02/04", "03/04",
                           "21/04", "23/04", "01/05", "04/06", "07/09", "12/10", "02/11", "20/11", "08/12"} +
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
        QVERIFY(!tjrj.hasService(day("10/02/2027"))); // Ash Wednesday, Lei estadual 6.956/2015
        QVERIFY(tjrj.hasFullService(day("11/02/2027")));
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
        QTest::newRow("CE capital") << "CE" << true << QStringList{"19/03", "04/06", "15/08"}
                                    << QStringList{"19/03", "27/05", "15/08"};
        both("ES", true, {"08/09"});
        both("GO", true, {"24/10"});
        both("MA", true, {"29/06", "08/09", "08/12"});
        QTest::newRow("MG capital") << "MG" << true << QStringList{"04/06", "15/08", "08/12"}
                                    << QStringList{"27/05", "15/08", "08/12"};
        both("MS", true, {"13/06", "26/08"});
        both("MT", true, {"08/04", "08/12"});
        both("PB", true, {"24/06", "08/12"});
        both("PE", true, {"24/06", "16/07", "08/12"});
        both("PI", true, {"16/08", "08/12"});
        both("PR", true, {"08/09"});
        both("RJ", true, {"20/01"});
        both("RO", true, {"24/01", "24/05", "02/10"});
        QTest::newRow("RS capital") << "RS" << true << QStringList{"02/02", "04/06"}
                                    << QStringList{"02/02", "27/05"};
        QTest::newRow("SP capital") << "SP" << true << QStringList{"25/01", "04/06"}
                                    << QStringList{"25/01", "27/05"};
        QTest::newRow("SC capital") << "SC" << true << QStringList{"23/03", "04/06"}
                                    << QStringList{"23/03", "27/05"};
        both("RR", true, {"09/07"});
        both("TO", true, {"20/05"});
        both("AC", true, {"28/12"});
        both("SE", true, {"17/03"});
        for (const char* state : {"DF", "PA", "RN"})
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

    // The days the new entries of the table give, each with its law; a day kept by the court's
    // practice says so before the acts it was read in, and is of that origin.
    void localDaySources_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("capital");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("described");
        const QString practice = QString::fromUtf8(CourtOrganisation::kPracticeMark) + QStringLiteral(": ");
        QTest::newRow("AP, 13 September by the state's constitution")
            << "AP" << false << "13/09/2027"
            << "Criação do Território Federal do Amapá (Constituição do Estado do Amapá, art. 355)";
        QTest::newRow("RR, 5 October by practice")
            << "RR" << false << "05/10/2026"
            << "Data Magna de Roraima (" + practice + "Portaria TRE-RR nº 432/2019 (feriados de 2020))";
        QTest::newRow("Florianópolis, 23 March")
            << "SC" << true << "23/03/2026"
            << "Aniversário de Florianópolis (Lei municipal 3.247/1989 (Florianópolis))";
        QTest::newRow("Florianópolis, Corpus Christi")
            << "SC" << true << "27/05/2027"
            << "Corpus Christi (Lei municipal 3.247/1989 (Florianópolis))";
        QTest::newRow("São Paulo, Corpus Christi")
            << "SP" << true << "04/06/2026"
            << "Corpus Christi (Lei municipal 14.485/2007 (São Paulo))";
        QTest::newRow("Fortaleza, Corpus Christi") << "CE" << true << "04/06/2026"
                                                   << "Corpus Christi (Lei municipal 8.796/2003 (Fortaleza))";
        QTest::newRow("Belo Horizonte, Corpus Christi")
            << "MG" << true << "27/05/2027"
            << "Corpus Christi (Resolução TJMG nº 458/2004; Portaria-Conjunta TJMG nº 234/2012 (feriado "
               "municipal de Belo Horizonte))";
        QTest::newRow("São Luís, 29 June by practice")
            << "MA" << true << "29/06/2026"
            << "São Pedro (" + practice +
                   "resolução do TJMA dos feriados de 2023, art. 1º, parágrafo único; Resolução-GP TJMA nº "
                   "131/2025)";
        QTest::newRow("São Luís, 8 September by practice")
            << "MA" << true << "08/09/2027"
            << "Aniversário de São Luís (" + practice +
                   "resolução do TJMA dos feriados de 2023, art. 1º, parágrafo único; Resolução-GP TJMA nº "
                   "131/2025)";
        QTest::newRow("Teresina, 16 August by practice")
            << "PI" << true << "16/08/2027"
            << "Aniversário de Teresina (" + practice +
                   "TJPI sem expediente no aniversário da cidade em 2021 e em 2022, como o noticiaram)";
        QTest::newRow("Palmas, 20 May by practice")
            << "TO" << true << "20/05/2026"
            << "Aniversário de Palmas (" + practice +
                   "aviso da Corregedoria-Geral da Justiça do TJTO de 2024; Portaria TJTO nº 3.383/2024 "
                   "(feriados de 2025))";
        QTest::newRow("Porto Alegre, Corpus Christi") << "RS" << true << "04/06/2026"
                                                      << "Corpus Christi (Lei municipal 4.453/1978 (Porto "
                                                         "Alegre); Ato TJRS nº 06/2021 (feriados de 2022))";
        QTest::newRow("Porto Alegre, Navegantes")
            << "RS" << true << "02/02/2027"
            << "Nossa Senhora dos Navegantes (Lei municipal 13.591/2023 (Porto Alegre); Ato TJRS nº 06/2021 "
               "(feriados de 2022))";
        QTest::newRow("Rio Branco, 28 December")
            << "AC" << true << "28/12/2026"
            << "Aniversário de Rio Branco (Portaria TJAC nº 4.387/2023 (feriado municipal de Rio Branco))";
        QTest::newRow("Aracaju, 17 March") << "SE" << true << "17/03/2027"
                                           << "Mudança da Capital, aniversário de Aracaju (Resolução "
                                              "Administrativa TRT20 nº 55/2021 (feriado "
                                              "municipal de Aracaju))";
        QTest::newRow("Porto Velho, 2 October by practice")
            << "RO" << true << "02/10/2026"
            << "Criação do município de Porto Velho (" + practice + "Ato TJRO nº 1.976/2024)";
        QTest::newRow("Boa Vista, 9 July by practice")
            << "RR" << true << "09/07/2027"
            << "Aniversário de Boa Vista (" + practice +
                   "Portaria TJRR/PR nº 2.011/2023; Portaria TRE-RR nº 432/2019, art. 2º)";
    }
    void localDaySources() {
        QFETCH(QString, state);
        QFETCH(bool, capital);
        QFETCH(QString, date);
        QFETCH(QString, described);
        const QDate when = day(qPrintable(date));
        const QList<CourtDay> days = capital ? LocalHolidays::capitalDays(state, when.year())
                                             : LocalHolidays::stateDays(state, when.year());
        const auto found = std::find_if(days.begin(), days.end(),
                                        [&](const CourtDay& listed) { return listed.date == when; });
        QVERIFY2(found != days.end(), qPrintable(date));
        QCOMPARE(found->described(), described);
        const bool byPractice = found->source.startsWith(QString::fromUtf8(CourtOrganisation::kPracticeMark));
        QCOMPARE(found->origin == CourtDay::Origin::Practice, byPractice);
    }

    // Each court's own days of 2026, by its law of organisation or its practice, each with its
    // source, and their dates of 2027 (Easter on 5 April 2026 and 28 March 2027: Ash Wednesday
    // 18/02 and 10/02, Holy Wednesday 01/04 and 24/03, Corpus Christi 04/06 and 27/05).
    void organisationDays_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QStringList>("days2026");
        QTest::addColumn<QStringList>("partial2026");
        QTest::addColumn<QStringList>("dates2027");
        const QString practice = QString::fromUtf8(CourtOrganisation::kPracticeMark) + QStringLiteral(": ");
        const QString survey =
            practice +
            QStringLiteral("atos de 2024 dos tribunais, no levantamento publicado pela Migalhas em "
                           "30/05/2024");
        auto line = [](const char* date, const char* reason, const QString& source) {
            return QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromLatin1(date), QString::fromUtf8(reason), source);
        };
        const QString dft = QStringLiteral("Lei 11.697/2008, art. 60");
        QTest::newRow("TJDFT, Lei 11.697/2008")
            << "TJDFT"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", dft),
                           line("01/04", "Quarta-feira Santa", dft),
                           line("02/04", "Quinta-feira Santa", dft),
                           line("04/06", "Corpus Christi", practice + "Portaria Conjunta TJDFT nº 1/2024"),
                           line("11/08", "Criação dos cursos jurídicos", dft),
                           line("01/11", "Dia de Todos os Santos", dft),
                           line("08/12", "Dia da Justiça", dft)}
            << QStringList{} << QStringList{"10/02", "24/03", "25/03", "27/05", "11/08", "01/11", "08/12"};
        const QString goRules = QStringLiteral(
            "Regimento Interno do TJGO, art. 155 (redação anterior à Resolução TJGO nº 170/2021)");
        QTest::newRow("TJGO, Lei 21.268/2022: Ash Wednesday until noon")
            << "TJGO"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente a partir das 12h",
                                "Lei estadual 21.268/2022 (GO), art. 91, III"),
                           line("01/04", "Quarta-feira Santa", "Lei estadual 21.268/2022 (GO), art. 91"),
                           line("02/04", "Quinta-feira Santa", "Lei estadual 21.268/2022 (GO), art. 91"),
                           line("04/06", "Corpus Christi", goRules), line("08/12", "Dia da Justiça", goRules)}
            << QStringList{"18/02"} << QStringList{"10/02", "24/03", "25/03", "27/05", "08/12"};
        const QString mgHolyWeek =
            practice +
            QStringLiteral("TJMG, Semana Santa de 2012, de 2013 e de 2022 (quarta a sexta-feira), "
                           "nos levantamentos dos tribunais publicados pela Migalhas e pelo Conjur");
        QTest::newRow("TJMG: no Corpus Christi outside the cities whose law keeps it")
            << "TJMG"
            << QStringList{line("01/04", "Quarta-feira Santa", mgHolyWeek),
                           line("02/04", "Quinta-feira Santa", mgHolyWeek),
                           line("08/12", "Dia da Justiça",
                                "Lei Complementar estadual 59/2001 (MG), art. 313, § 5º, II; Resolução TJMG "
                                "nº "
                                "458/2004")}
            << QStringList{} << QStringList{"24/03", "25/03", "08/12"};
        QTest::newRow("TJRJ, Lei 6.956/2015, art. 66")
            << "TJRJ"
            << QStringList{line("18/02", "Quarta-feira de Cinzas",
                                "Lei estadual 6.956/2015 (RJ), art. 66, III"),
                           line("02/04", "Quinta-feira Santa", "Lei estadual 6.956/2015 (RJ), art. 66, IV"),
                           line("04/06", "Corpus Christi", survey),
                           line("08/12", "Dia da Justiça", "Lei estadual 6.956/2015 (RJ), art. 66, I")}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05", "08/12"};
        const QString ma = QStringLiteral("Lei Complementar estadual 14/1991 (MA), art. 5º-A, § 1º");
        const QString maAsh = practice + QStringLiteral("resolução do TJMA dos feriados de 2023, art. 4º; "
                                                        "Resolução GP TJMA nº 63/2013 (feriados de 2014)");
        const QString maActs = practice + QStringLiteral("Resolução GP TJMA nº 63/2013 (feriados de 2014); "
                                                         "resolução do TJMA dos feriados de 2023, art. 3º; "
                                                         "Resolução-GP TJMA nº 98/2023 (feriados de 2024)");
        QTest::newRow("TJMA, Lei Complementar 14/1991")
            << "TJMA"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente a partir das 12h", maAsh),
                           line("01/04", "Quarta-feira Santa", maActs),
                           line("02/04", "Quinta-feira Santa", ma),
                           line("04/06", "Corpus Christi", maActs),
                           line("11/08", "Criação dos cursos jurídicos", ma),
                           line("08/12", "Dia da Justiça", ma)}
            << QStringList{"18/02"} << QStringList{"10/02", "24/03", "25/03", "27/05", "11/08", "08/12"};
        const QString rr =
            practice + QStringLiteral("Portaria TJRR/PR nº 2.011/2023; Lei Complementar estadual "
                                      "2/1993 (RR), art. 127, do código anterior (redação da Lei "
                                      "Complementar 99/2006)");
        QTest::newRow("TJRR, by practice")
            << "TJRR"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", rr),
                           line("01/04", "Quarta-feira Santa", rr),
                           line("02/04", "Quinta-feira Santa", rr),
                           line("04/06", "Corpus Christi", practice + "Portaria TJRR/PR nº 2.011/2023"),
                           line("11/08", "Criação dos cursos jurídicos", rr),
                           line("01/11", "Dia de Todos os Santos", rr),
                           line("08/12", "Dia da Justiça", rr)}
            << QStringList{} << QStringList{"10/02", "24/03", "25/03", "27/05", "11/08", "01/11", "08/12"};
        const QString ba =
            practice + QStringLiteral("Decreto Judiciário TJBA nº 31/2023; Decreto Judiciário TJBA "
                                      "nº 1.050/2025");
        const QString ba2023 = practice + QStringLiteral("Decreto Judiciário TJBA nº 31/2023");
        QTest::newRow("TJBA, by its decrees")
            << "TJBA"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", ba2023),
                           line("02/04", "Quinta-feira Santa", ba), line("04/06", "Corpus Christi", ba),
                           line("11/08", "Criação dos cursos jurídicos", ba2023),
                           line("08/12", "Dia da Justiça", ba)}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05", "11/08", "08/12"};
        const QString pe = QStringLiteral("Lei Complementar estadual 100/2007 (PE), art. 94");
        const QString peAct = practice + QStringLiteral("Ato TJPE nº 1.352/2019");
        QTest::newRow("TJPE, Lei Complementar 100/2007: the June days")
            << "TJPE"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", peAct),
                           line("02/04", "Quinta-feira Santa", peAct),
                           line("04/06", "Corpus Christi", peAct),
                           line("23/06", "Festejos juninos", pe),
                           line("24/06", "São João", peAct),
                           line("25/06", "Festejos juninos", pe),
                           line("26/06", "Festejos juninos", pe),
                           line("27/06", "Festejos juninos", pe),
                           line("28/06", "Festejos juninos", pe),
                           line("29/06", "Festejos juninos", pe),
                           line("30/06", "Festejos juninos", pe),
                           line("11/08", "Criação dos cursos jurídicos", pe),
                           line("08/12", "Dia da Justiça",
                                "Decreto-Lei 8.292/1945, art. 1º, como o cita o Ato TJPE nº 1.352/2019")}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05", "23/06", "24/06", "25/06", "26/06",
                                            "27/06", "28/06", "29/06", "30/06", "11/08", "08/12"};
        QTest::newRow("TJRO, Lei Complementar 94/1993, art. 61, § 2º")
            << "TJRO"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente a partir das 14h",
                                practice + "Portaria TJRO nº 32/2016; portaria dos feriados de 2019 do TJRO; "
                                           "calendário do TJRO de 2020"),
                           line("02/04", "Quinta-feira Santa",
                                "Lei Complementar estadual 94/1993 (RO), Código de Organização e Divisão "
                                "Judiciária, art. 61, § 2º"),
                           line("04/06", "Corpus Christi",
                                practice + "calendários do TJRO de 2005 e de 2016")}
            << QStringList{"18/02"} << QStringList{"10/02", "25/03", "27/05"};
        QTest::newRow("TJCE") << "TJCE"
                              << QStringList{line("04/06", "Corpus Christi", survey),
                                             line("08/12", "Dia da Justiça",
                                                  practice + "Portaria TJCE nº 1.700/2010, pela Lei estadual "
                                                             "12.342/1994 (CE), o código então vigente")}
                              << QStringList{} << QStringList{"27/05", "08/12"};
        QTest::newRow("TJSC, Decreto-Lei 8.292/1945")
            << "TJSC"
            << QStringList{line("04/06", "Corpus Christi", survey),
                           line("08/12", "Dia da Justiça",
                                "Decreto-Lei 8.292/1945, art. 1º; Resolução GP TJSC nº 1/1985")}
            << QStringList{} << QStringList{"27/05", "08/12"};
        QTest::newRow("TJPI") << "TJPI"
                              << QStringList{line("18/02", "Quarta-feira de Cinzas",
                                                  practice + "Provimento TJPI nº 36/2021, art. 1º, III"),
                                             line("02/04", "Quinta-feira Santa", "Resolução TJPI nº 47/2016"),
                                             line("04/06", "Corpus Christi", survey)}
                              << QStringList{} << QStringList{"10/02", "25/03", "27/05"};
        QTest::newRow("TJSP, Corpus Christi in the years without its act")
            << "TJSP"
            << QStringList{line("04/06", "Corpus Christi",
                                practice + "Provimento CSM nº 2.813/2025; atos de 2024 dos tribunais, no "
                                           "levantamento publicado pela Migalhas em 30/05/2024")}
            << QStringList{} << QStringList{"27/05"};
        const QString holyThuSurveys = QStringLiteral(
            "levantamentos dos tribunais da Semana Santa de 2012 (Migalhas) e de 2013 (Conjur)");
        const QString ashSurveys =
            practice + QStringLiteral("levantamentos dos tribunais do Carnaval de 2012 e de 2020 (Migalhas)");
        QTest::newRow("TJAC, Lei Complementar 221/2010")
            << "TJAC"
            << QStringList{line("18/02", "Quarta-feira de Cinzas",
                                "Lei Complementar estadual 221/2010 (AC), art. 37, § 1º, II"),
                           line("02/04", "Quinta-feira Santa",
                                practice + "Portaria Conjunta TJAC nº 32/2022; " + holyThuSurveys),
                           line("04/06", "Corpus Christi",
                                practice + "Portaria TJAC nº 1.228/2021; Portaria TJAC nº 8.617/2024"),
                           line("08/12", "Dia da Justiça",
                                "Lei Complementar estadual 221/2010 (AC), art. 37")}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05", "08/12"};
        const QString alHolyWeek =
            practice + QStringLiteral("avisos do TJAL de 2015, 2019 e 2025 (Semana Santa "
                                      "pelo Código de Organização Judiciária, Lei "
                                      "estadual 6.564/2005)");
        const QString alJune =
            practice + QStringLiteral("recesso junino do art. 37 da Lei estadual 6.564/2005 "
                                      "(AL) nos avisos do TJAL de 2016, 2024 e 2025");
        QStringList alagoas{
            line("18/02", "Quarta-feira de Cinzas", ashSurveys),
            line("01/04", "Quarta-feira Santa", alHolyWeek), line("02/04", "Quinta-feira Santa", alHolyWeek),
            line("04/06", "Corpus Christi", practice + "avisos do TJAL de 2021, 2024 e 2025")};
        QStringList alagoas2027{"10/02", "24/03", "25/03", "27/05"};
        for (int june = 23; june <= 30; ++june) {
            alagoas << line(qPrintable(QStringLiteral("%1/06").arg(june)), "Recesso junino", alJune);
            alagoas2027 << QStringLiteral("%1/06").arg(june);
        }
        alagoas << line("11/08", "Criação dos cursos jurídicos",
                        practice + "avisos do TJAL de 2017, 2021 e 2025 (feriado pelo Código de Organização "
                                   "Judiciária, Lei estadual 6.564/2005)")
                << line("08/12", "Dia da Justiça",
                        practice + "aviso do TJAL de 2022; ato do TJAL dos feriados de 2026 (feriado pelo "
                                   "Código de Organização Judiciária, Lei estadual 6.564/2005)");
        alagoas2027 << "11/08"
                    << "08/12";
        QTest::newRow("TJAL, by its notices under its code")
            << "TJAL" << alagoas << QStringList{} << alagoas2027;
        const QString am = practice + QStringLiteral("Calendário Judicial do TJAM de 2022 (Portaria TJAM nº "
                                                     "1.981/2021) e de 2024 (Portaria TJAM nº 4.178/2023)");
        QTest::newRow("TJAM, by its Calendário Judicial")
            << "TJAM"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", am),
                           line("02/04", "Quinta-feira Santa",
                                practice +
                                    "Calendário Judicial do TJAM de 2022 (Portaria TJAM nº 1.981/2021); " +
                                    holyThuSurveys),
                           line("04/06", "Corpus Christi", am),
                           line("04/07", "Instalação do Poder Judiciário do Amazonas", am),
                           line("11/08", "Criação dos cursos jurídicos",
                                practice +
                                    "Calendário Judicial do TJAM de 2022, 2023 e 2024 (Portarias TJAM nº "
                                    "1.981/2021, nº 4.012/2022 e nº 4.178/2023)")}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05", "04/07", "11/08"};
        const QString ap = QStringLiteral("Regimento Interno do TJAP (Resolução TJAP nº 006/2003), art. 88, "
                                          "parágrafo único, ");
        QTest::newRow("TJAP, Regimento Interno, art. 88")
            << "TJAP"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", ap + "III"),
                           line("01/04", "Quarta-feira Santa", ap + "II"),
                           line("02/04", "Quinta-feira Santa", ap + "II"),
                           line("04/06", "Corpus Christi", survey)}
            << QStringList{} << QStringList{"10/02", "24/03", "25/03", "27/05"};
        const QString es = QStringLiteral("Lei Complementar estadual 234/2002 (ES)");
        QTest::newRow("TJES, Lei Complementar 234/2002: no Corpus Christi of its own")
            << "TJES"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", es),
                           line("02/04", "Quinta-feira Santa", es)}
            << QStringList{} << QStringList{"10/02", "25/03"};
        QTest::newRow("TJMT, by its yearly calendars")
            << "TJMT"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente só à tarde",
                                practice + "Portarias TJMT nº 1.207/2011, nº 566/2013, nº 751/2016 e nº "
                                           "1.555/2019 (calendários de 2012, 2014, 2017 e 2020)"),
                           line("04/06", "Corpus Christi",
                                practice + "Portarias TJMT nº 1.207/2011, nº 566/2013 e nº 751/2016 "
                                           "(calendários de 2012, 2014 e 2017)"),
                           line("08/12", "Dia da Justiça",
                                "Decreto-Lei 8.292/1945, art. 1º, como o citam as Portarias TJMT nº 751/2016 "
                                "e "
                                "nº 714/2020")}
            << QStringList{"18/02"} << QStringList{"10/02", "27/05", "08/12"};
        QTest::newRow("TJPA, by the surveys")
            << "TJPA"
            << QStringList{line("18/02", "Quarta-feira de Cinzas", ashSurveys),
                           line("02/04", "Quinta-feira Santa",
                                practice +
                                    "levantamentos dos tribunais da Semana Santa de 2013 (Conjur) e de "
                                    "2022 (Migalhas)"),
                           line("04/06", "Corpus Christi", survey)}
            << QStringList{} << QStringList{"10/02", "25/03", "27/05"};
        QTest::newRow("TJPB: Ash Wednesday and Holy Wednesday half closed")
            << "TJPB"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente só à tarde",
                                practice +
                                    "Ato da Presidência TJPB nº 10/2014; levantamentos dos tribunais do "
                                    "Carnaval de 2012 e de 2020 (Migalhas)"),
                           line("01/04", "Quarta-feira Santa, expediente só pela manhã",
                                practice + holyThuSurveys +
                                    "; avisos do TJPB de 2022 e de 2023, como o noticiaram"),
                           line("02/04", "Quinta-feira Santa",
                                practice + holyThuSurveys + "; aviso do TJPB de 2023, como o noticiaram"),
                           line("04/06", "Corpus Christi", survey)}
            << QStringList{"18/02", "01/04"} << QStringList{"10/02", "24/03", "25/03", "27/05"};
        const QString rn =
            practice + QStringLiteral("Portarias Conjuntas TJRN nº 21/2015, nº 12/2016, nº "
                                      "18/2016 e nº 60/2021; Lei Complementar estadual 165/1999 "
                                      "(RN), art. 112, IV, do código anterior");
        QTest::newRow("TJRN, by practice")
            << "TJRN"
            << QStringList{line("02/04", "Quinta-feira Santa", practice + holyThuSurveys),
                           line("04/06", "Corpus Christi", survey),
                           line("11/08", "Criação dos cursos jurídicos", rn),
                           line("08/12", "Dia da Justiça", rn)}
            << QStringList{} << QStringList{"25/03", "27/05", "11/08", "08/12"};
        QTest::newRow("TJRS: 8 December alone, Corpus Christi is Porto Alegre's")
            << "TJRS"
            << QStringList{line("08/12", "Dia da Justiça",
                                practice +
                                    "calendário do TJRS de 2018; Ato TJRS nº 06/2021 (feriados de 2022); "
                                    "Ato TJRS nº 10/2022 (feriados de 2023)")}
            << QStringList{} << QStringList{"08/12"};
        QTest::newRow("TJSE, by practice")
            << "TJSE"
            << QStringList{line("02/04", "Quinta-feira Santa",
                                practice + "Portaria GP1 Normativa TJSE nº 20/2017; " + holyThuSurveys),
                           line("04/06", "Corpus Christi", survey)}
            << QStringList{} << QStringList{"25/03", "27/05"};
        const QString to = QStringLiteral("Lei Complementar estadual 10/1996 (TO), art. 110");
        QTest::newRow("TJTO, Lei Complementar 10/1996, art. 110")
            << "TJTO"
            << QStringList{line("18/02", "Quarta-feira de Cinzas, expediente a partir das 12h",
                                practice +
                                    "Decreto Judiciário TJTO nº 15/2016 (Carnaval de 2025); Portaria "
                                    "TJTO nº 3.741/2025 (feriados de 2026); levantamento dos tribunais "
                                    "do Carnaval de 2012 (Migalhas)"),
                           line("01/04", "Quarta-feira Santa", to), line("02/04", "Quinta-feira Santa", to),
                           line("04/06", "Corpus Christi", survey)}
            << QStringList{"18/02"} << QStringList{"10/02", "24/03", "25/03", "27/05"};
        const QString union_ = practice + QStringLiteral("Portaria STJ/GDG nº 1.010/2025; Portaria Conjunta "
                                                         "TRE-DF nº 29/2022; Portaria JFPE nº 234/2022; "
                                                         "Portaria TRE-GO nº 436/2024");
        for (const char* court : {"STF", "STJ", "TRF1", "TRT15", "TRE-SP"})
            QTest::newRow(court) << QString::fromLatin1(court)
                                 << QStringList{line("04/06", "Corpus Christi", union_)} << QStringList{}
                                 << QStringList{"27/05"};
    }
    void organisationDays() {
        QFETCH(QString, court);
        QFETCH(QStringList, days2026);
        QFETCH(QStringList, partial2026);
        QFETCH(QStringList, dates2027);
        const bool ofTheUnion = CourtList::find(court)->ofTheUnion();
        QStringList listed;
        QStringList partial;
        for (const CourtDay& day : CourtOrganisation::days(court, ofTheUnion, 2026)) {
            listed << day.date.toString(u"dd/MM") + u' ' + day.described();
            if (day.kind != CourtDay::Kind::NoService)
                partial << day.date.toString(u"dd/MM");
            const bool byPractice =
                day.source.startsWith(QString::fromUtf8(CourtOrganisation::kPracticeMark));
            QCOMPARE(day.origin == CourtDay::Origin::Practice, byPractice);
        }
        QCOMPARE(listed, days2026);
        QCOMPARE(partial, partial2026);
        QStringList dates;
        for (const CourtDay& day : CourtOrganisation::days(court, ofTheUnion, 2027))
            dates << day.date.toString(u"dd/MM");
        QCOMPARE(dates, dates2027);
    }

    // The court's own days and the days kept by practice stand in for its act: a year with the
    // act counts the act's days alone, the law's kept.
    void organisationDaysYieldToTheAct() {
        const QByteArray file = "Tribunal: TJMA\nAno: 2026\nAto: Resolução-GP nº 131/2025\n"
                                "16/02/2026; Sem expediente; Carnaval\n";
        CourtActs acts;
        acts.add(CourtActFile::parse(file, QStringLiteral("TJMA-2026.txt")));
        const CourtCalendar withAct =
            CourtCalendar::forCourt(QStringLiteral("TJMA"), acts, {}, QStringLiteral("São Luís"));
        const CourtCalendar withoutAct =
            CourtCalendar::forCourt(QStringLiteral("TJMA"), CourtActs(), {}, QStringLiteral("São Luís"));
        for (const char* date : {"29/06/2026", "02/04/2026", "11/08/2026", "08/12/2026"}) {
            QVERIFY2(!withoutAct.hasService(day(date)), date);
            QVERIFY2(withAct.hasService(day(date)) == (QByteArray(date) != "08/12/2026"), date);
        }
        // 8 December is São Luís's Nossa Senhora da Conceição by law too, which no act removes.
        QCOMPARE(withAct.status(day("08/12/2026")).why(),
                 QStringLiteral(
                     "Sem expediente: Nossa Senhora da Conceição (Lei municipal 3.432/1996 (São Luís))"));
        QVERIFY(!withAct.hasService(day("28/07/2026"))); // the state's day by law
        QVERIFY(withoutAct.hasFullService(day("17/02/2027")));
        QVERIFY(!withoutAct.hasFullService(day("10/02/2027")));
    }

    // Where a case number's origin code places a case: a state court's comarca, a federal court's
    // seção or subseção, a labour court's vara, the seat for 0000; the cities a court offers.
    void placesByOrigin_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("comarca");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("capital");
        QTest::newRow("TJSP 0114") << "TJSP"
                                   << "0114"
                                   << "Campinas"
                                   << "SP"
                                   << "";
        QTest::newRow("TRF1 3500, Goiânia") << "TRF1"
                                            << "3500"
                                            << "Goiânia/GO"
                                            << "GO"
                                            << "Goiânia";
        QTest::newRow("TRF1 3700, São Luís") << "TRF1"
                                             << "3700"
                                             << "São Luís/MA"
                                             << "MA"
                                             << "São Luís";
        QTest::newRow("TRF1 4000, not confirmed") << "TRF1"
                                                  << "4000"
                                                  << ""
                                                  << ""
                                                  << "";
        QTest::newRow("TRF1 0000, the seat") << "TRF1"
                                             << "0000"
                                             << "Brasília/DF"
                                             << "DF"
                                             << "Brasília";
        QTest::newRow("TRF3 6100, São Paulo") << "TRF3"
                                              << "6100"
                                              << "São Paulo/SP"
                                              << "SP"
                                              << "São Paulo";
        QTest::newRow("TRF3 6104, Santos") << "TRF3"
                                           << "6104"
                                           << "Santos/SP"
                                           << "SP"
                                           << "";
        QTest::newRow("TRF3 6000, Campo Grande") << "TRF3"
                                                 << "6000"
                                                 << "Campo Grande/MS"
                                                 << "MS"
                                                 << "Campo Grande";
        QTest::newRow("TRF3 6105, not confirmed") << "TRF3"
                                                  << "6105"
                                                  << ""
                                                  << ""
                                                  << "";
        QTest::newRow("TRF4 7000, Curitiba") << "TRF4"
                                             << "7000"
                                             << "Curitiba/PR"
                                             << "PR"
                                             << "Curitiba";
        QTest::newRow("TRF4 7200, Florianópolis") << "TRF4"
                                                  << "7200"
                                                  << "Florianópolis/SC"
                                                  << "SC"
                                                  << "Florianópolis";
        QTest::newRow("TRF5 0000, the seat") << "TRF5"
                                             << "0000"
                                             << "Recife/PE"
                                             << "PE"
                                             << "Recife";
        QTest::newRow("TRF5 8300, not confirmed") << "TRF5"
                                                  << "8300"
                                                  << ""
                                                  << ""
                                                  << "";
        QTest::newRow("TRF6 3800, Belo Horizonte") << "TRF6"
                                                   << "3800"
                                                   << "Belo Horizonte/MG"
                                                   << "MG"
                                                   << "Belo Horizonte";
        QTest::newRow("TRT2 0011, São Paulo") << "TRT2"
                                              << "0011"
                                              << "São Paulo/SP"
                                              << "SP"
                                              << "São Paulo";
        QTest::newRow("TRT2 0091, not known") << "TRT2"
                                              << "0091"
                                              << ""
                                              << "SP"
                                              << "";
        QTest::newRow("TRT15 0131, Campinas") << "TRT15"
                                              << "0131"
                                              << "Campinas/SP"
                                              << "SP"
                                              << "";
        QTest::newRow("TRT15 0101, Marília") << "TRT15"
                                             << "0101"
                                             << "Marília/SP"
                                             << "SP"
                                             << "";
        QTest::newRow("TRT4 0011, not confirmed") << "TRT4"
                                                  << "0011"
                                                  << ""
                                                  << "RS"
                                                  << "";
        QTest::newRow("TRT15 0042, Ribeirão Preto") << "TRT15"
                                                    << "0042"
                                                    << "Ribeirão Preto/SP"
                                                    << "SP"
                                                    << "";
        QTest::newRow("TRT11 0000, Manaus") << "TRT11"
                                            << "0000"
                                            << "Manaus/AM"
                                            << "AM"
                                            << "Manaus";
        QTest::newRow("TRF1 3301, not known") << "TRF1"
                                              << "3301"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("TRF1 3800, Minas is the TRF6's") << "TRF1"
                                                        << "3800"
                                                        << ""
                                                        << ""
                                                        << "";
        QTest::newRow("a code of three digits") << "TRF3"
                                                << "610"
                                                << ""
                                                << ""
                                                << "";
    }
    void placesByOrigin() {
        QFETCH(QString, court);
        QFETCH(QString, origin);
        QFETCH(QString, comarca);
        QFETCH(QString, state);
        QFETCH(QString, capital);
        QCOMPARE(LocalHolidays::comarcaOfOrigin(court, origin), comarca);
        const LocalHolidays::Place place = LocalHolidays::placeOf(*CourtList::find(court), comarca);
        QCOMPARE(place.state, state);
        QCOMPARE(place.capital, capital);
    }
    void citiesOfCourts() {
        QCOMPARE(LocalHolidays::citiesOf(*CourtList::find(QStringLiteral("TRF3"))),
                 (QStringList{"São Paulo/SP", "Campo Grande/MS", "Santos/SP"}));
        QCOMPARE(LocalHolidays::citiesOf(*CourtList::find(QStringLiteral("TJSP"))),
                 (QStringList{"São Paulo", "Campinas"}));
        const QStringList trt15 = LocalHolidays::citiesOf(*CourtList::find(QStringLiteral("TRT15")));
        QCOMPARE(trt15.mid(0, 3), (QStringList{"São Paulo", "Campinas", "Jundiaí"}));
        QVERIFY(LocalHolidays::citiesOf(*CourtList::find(QStringLiteral("STJ"))).isEmpty());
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
        for (const CourtOrganisation::Listed& listed : CourtOrganisation::table()) {
            const QString day = listed.court + u' ' + listed.when;
            QVERIFY2(help.contains(listed.court), qPrintable(day));
            QVERIFY2(help.contains(listed.reason.section(u',', 0, 0)), qPrintable(day));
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
