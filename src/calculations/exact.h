#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Exact decimal arithmetic for debts: no binary floating point touches money or a factor.
//  - an amount is a whole number of centavos (qint64), as typed and as the total is given;
//  - a rate published in percent ("0.42", "0.589427") is kept in millionths of a percent;
//  - a factor (1 + rate) has eight decimal places, kept as a whole number of 10^-8;
//  - a value on its way to the total is kept in 10^-10 of a centavo, and is rounded to
//    centavos once, at the end, half up.
namespace Exact {

__extension__ typedef __int128 Wide;

constexpr qint64 kFactorOne = 100000000;    // a factor of 1, in 10^-8
constexpr qint64 kPercentMicro = 1000000;   // one percent, in 10^-6 percent
constexpr qint64 kValueScale = 10000000000; // units of a value in one centavo
constexpr qint64 kMostCents = 100000000000; // R$ 1.000.000.000,00
constexpr qint64 kInterestScale = 10000;    // interest percents kept in 10^-10 percent

// Division rounded half away from zero.
Wide divideRounded(Wide numerator, Wide denominator);

// A percent as published ("0.42", "-0,11", "1.305984"): millionths of a percent; false when
// the text is not one (more than six decimals, no digits, beyond ±1000%).
bool parsePercent(QStringView text, qint64& micro);
// "0,42" with at least `least` and at most six decimals, as the memory shows a rate.
QString percentText(qint64 micro, int least = 2);
// A factor from a monthly rate: 1 + rate, exact in eight places.
inline qint64 factorOf(qint64 microPercent) {
    return kFactorOne + microPercent;
}
// Two factors multiplied, rounded half up to eight places.
qint64 multiplyFactors(qint64 a, qint64 b);
// "1,00210000".
QString factorText(qint64 factor);

// A value (10^-10 centavo) from centavos, multiplied by a factor or a percent.
inline Wide valueOf(qint64 cents) {
    return Wide(cents) * kValueScale;
}
Wide timesFactor(Wide value, qint64 factor);
// `percent` in 10^-10 percent (interest percents).
Wide timesInterest(Wide value, Wide percent);
// Centavos, half up.
qint64 centsOf(Wide value);

// "R$ 1.234,56" (a negative amount with its sign).
QString moneyText(qint64 cents);
// "1.234,56" typed by the user ("1234,56", "1.234,56", "1234.56"): centavos; false when the
// text is not an amount of at most two decimals within the limit.
bool parseMoney(const QString& text, qint64& cents);
// An interest percent (10^-10 %) shown with six decimals: "1,000000%".
QString interestText(Wide percent);

} // namespace Exact
