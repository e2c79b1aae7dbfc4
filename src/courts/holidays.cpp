#include "holidays.h"

#include <QMap>

namespace CourtHolidays {

namespace {

const QString kLei662 = QStringLiteral("Lei 662/1949");
const QString kLei5010 = QStringLiteral("Lei 5.010/1966, art. 62");

CourtDay lawDay(QDate date, const QString& reason, const QString& source) {
    return {date, CourtDay::Kind::NoService, reason, source, {}, CourtDay::Origin::Law};
}

} // namespace

QDate easterSunday(int year) {
    // The anonymous Gregorian algorithm (Meeus, Jones, Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QList<CourtDay> nationalDays(int year, bool unionCourt) {
    const QDate easter = easterSunday(year);
    const QString carnivalSource =
        unionCourt ? kLei5010 + QStringLiteral(", III") : QStringLiteral("ponto facultativo nacional");
    const QString religious = QStringLiteral("Lei 9.093/1995");
    QList<CourtDay> days = {
        lawDay(QDate(year, 1, 1), QStringLiteral("Confraternização Universal"), kLei662),
        lawDay(easter.addDays(-48), QStringLiteral("Carnaval"), carnivalSource),
        lawDay(easter.addDays(-47), QStringLiteral("Carnaval"), carnivalSource),
        lawDay(easter.addDays(-2), QStringLiteral("Sexta-feira da Paixão"), religious),
        lawDay(QDate(year, 4, 21), QStringLiteral("Tiradentes"), kLei662),
        lawDay(QDate(year, 5, 1), QStringLiteral("Dia do Trabalho"), kLei662),
        lawDay(QDate(year, 9, 7), QStringLiteral("Independência do Brasil"), kLei662),
        lawDay(QDate(year, 10, 12), QStringLiteral("Nossa Senhora Aparecida"),
               QStringLiteral("Lei 6.802/1980")),
        lawDay(QDate(year, 11, 2), QStringLiteral("Finados"), kLei662),
        lawDay(QDate(year, 11, 15), QStringLiteral("Proclamação da República"), kLei662),
    };
    if (year >= 2024)
        days.append(lawDay(QDate(year, 11, 20),
                           QStringLiteral("Dia Nacional de Zumbi e da Consciência Negra"),
                           QStringLiteral("Lei 14.759/2023")));
    days.append(lawDay(QDate(year, 12, 25), QStringLiteral("Natal"), kLei662));
    return days;
}

QList<CourtDay> unionDays(int year) {
    const QDate easter = easterSunday(year);
    const QString holyWeek = kLei5010 + QStringLiteral(", II");
    const QString fourth = kLei5010 + QStringLiteral(", IV");
    return {
        lawDay(easter.addDays(-4), QStringLiteral("Quarta-feira Santa"), holyWeek),
        lawDay(easter.addDays(-3), QStringLiteral("Quinta-feira Santa"), holyWeek),
        lawDay(easter.addDays(-2), QStringLiteral("Sexta-feira da Paixão"), holyWeek),
        lawDay(easter.addDays(-1), QStringLiteral("Sábado de Aleluia"), holyWeek),
        lawDay(easter, QStringLiteral("Domingo de Páscoa"), holyWeek),
        lawDay(QDate(year, 8, 11), QStringLiteral("Criação dos cursos jurídicos"), fourth),
        lawDay(QDate(year, 11, 1), QStringLiteral("Dia de Todos os Santos"), fourth),
        lawDay(QDate(year, 12, 8), QStringLiteral("Dia da Justiça"), fourth),
    };
}

QList<CourtDay> recessDays(int year, bool unionCourt) {
    const QString source =
        unionCourt ? kLei5010 + QStringLiteral(", I") : QStringLiteral("Resolução CNJ nº 244/2016");
    QList<CourtDay> days;
    for (int day = 1; day <= 6; ++day)
        days.append(lawDay(QDate(year, 1, day), QStringLiteral("Recesso forense"), source));
    for (int day = 20; day <= 31; ++day)
        days.append(lawDay(QDate(year, 12, day), QStringLiteral("Recesso forense"), source));
    return days;
}

QList<CourtDay> computedDays(int year, bool unionCourt) {
    QMap<QDate, CourtDay> byDate;
    auto add = [&](const QList<CourtDay>& days) {
        for (const CourtDay& day : days)
            if (!byDate.contains(day.date))
                byDate.insert(day.date, day);
    };
    // Good Friday of a Union court is a day of its Holy Week.
    if (unionCourt)
        add(unionDays(year));
    add(nationalDays(year, unionCourt));
    add(recessDays(year, unionCourt));
    return byDate.values();
}

} // namespace CourtHolidays
