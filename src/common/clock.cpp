#include "clock.h"

#include "apperror.h"

#include <QRegularExpression>

namespace {

const char kVariable[] = "VELMORA_HOJE";

} // namespace

Clock Clock::fixedAt(QDate day) {
    Clock clock;
    clock.m_day = day;
    return clock;
}

Clock Clock::fromEnvironment() {
    const QString text = qEnvironmentVariable(kVariable).trimmed();
    if (text.isEmpty())
        return {};
    const QDate day = parseDay(text);
    if (!day.isValid())
        throw AppError(QStringLiteral("A variável VELMORA_HOJE deve ser uma data dd/mm/aaaa, não \"%1\".")
                           .arg(text.left(40)));
    return fixedAt(day);
}

QDate Clock::parseDay(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QDate Clock::today() const {
    return isFixed() ? m_day : QDate::currentDate();
}

QDateTime Clock::now() const {
    const QDateTime system = QDateTime::currentDateTime();
    return isFixed() ? QDateTime(m_day, system.time()) : system;
}
