#include "exact.h"

#include <QLocale>

namespace Exact {

namespace {

QString digitsOf(Wide value) {
    if (value == 0)
        return QStringLiteral("0");
    QString text;
    while (value > 0) {
        text.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    }
    return text;
}

// `value` in units of 10^-places, as "1.234,5678" with `shown` decimals (rounded half up).
QString decimalText(Wide value, int places, int shown, bool thousands) {
    const bool negative = value < 0;
    Wide magnitude = negative ? -value : value;
    Wide unit = 1;
    for (int i = 0; i < places - shown; ++i)
        unit *= 10;
    magnitude = divideRounded(magnitude, unit);
    Wide scale = 1;
    for (int i = 0; i < shown; ++i)
        scale *= 10;
    QString whole = digitsOf(magnitude / scale);
    if (thousands)
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u'.');
    QString text = (negative ? QStringLiteral("-") : QString()) + whole;
    if (shown > 0)
        text += u',' + digitsOf(magnitude % scale).rightJustified(shown, u'0');
    return text;
}

} // namespace

Wide divideRounded(Wide numerator, Wide denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

bool parsePercent(QStringView text, qint64& micro) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 16)
        return false;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int decimals = 0;
    bool point = false;
    int digits = 0;
    for (QChar ch : text) {
        if (ch == u'.' || ch == u',') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (!ch.isDigit() || ch.unicode() > 0x7F)
            return false;
        const int digit = ch.unicode() - u'0';
        ++digits;
        if (point) {
            if (++decimals > 6)
                return false;
            fraction = fraction * 10 + digit;
        } else {
            whole = whole * 10 + digit;
            if (whole > 1000)
                return false;
        }
    }
    if (digits == 0)
        return false;
    while (decimals++ < 6)
        fraction *= 10;
    micro = whole * kPercentMicro + fraction;
    if (negative)
        micro = -micro;
    return true;
}

QString percentText(qint64 micro, int least) {
    QString text = decimalText(micro, 6, 6, false);
    while (text.endsWith(u'0') && text.size() - text.indexOf(u',') - 1 > least)
        text.chop(1);
    return text;
}

qint64 multiplyFactors(qint64 a, qint64 b) {
    return qint64(divideRounded(Wide(a) * b, kFactorOne));
}

QString factorText(qint64 factor) {
    return decimalText(factor, 8, 8, false);
}

Wide timesFactor(Wide value, qint64 factor) {
    return divideRounded(value * factor, kFactorOne);
}

Wide timesInterest(Wide value, Wide percent) {
    return divideRounded(value * percent, Wide(100) * kPercentMicro * kInterestScale);
}

qint64 centsOf(Wide value) {
    return qint64(divideRounded(value, kValueScale));
}

QString moneyText(qint64 cents) {
    return QStringLiteral("R$ ") + decimalText(cents, 2, 2, true);
}

bool parseMoney(const QString& typed, qint64& cents) {
    QString text = typed.trimmed();
    if (text.startsWith(QStringLiteral("R$")))
        text = text.mid(2).trimmed();
    if (text.isEmpty() || text.size() > 20)
        return false;
    // The last "," is the decimal separator; a "." followed by one or two digits at the end is
    // one too; every other "." groups thousands.
    qsizetype decimalAt = text.lastIndexOf(u',');
    if (decimalAt < 0) {
        const qsizetype dot = text.lastIndexOf(u'.');
        if (dot >= 0 && text.size() - dot - 1 <= 2 && text.count(u'.') == 1)
            decimalAt = dot;
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int decimals = 0;
    int digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (i == decimalAt)
            continue;
        if (ch == u'.' && decimalAt >= 0 && i < decimalAt)
            continue;
        if (ch == u'.' && decimalAt < 0)
            continue;
        if (!ch.isDigit() || ch.unicode() > 0x7F)
            return false;
        ++digits;
        const int digit = ch.unicode() - u'0';
        if (decimalAt >= 0 && i > decimalAt) {
            if (++decimals > 2)
                return false;
            fraction = fraction * 10 + digit;
        } else {
            whole = whole * 10 + digit;
            if (whole > kMostCents)
                return false;
        }
    }
    if (digits == 0)
        return false;
    if (decimals == 1)
        fraction *= 10;
    cents = whole * 100 + fraction;
    return cents <= kMostCents;
}

QString interestText(Wide percent) {
    return decimalText(percent, 10, 6, false) + u'%';
}

} // namespace Exact
