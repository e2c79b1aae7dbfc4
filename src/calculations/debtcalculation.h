#pragma once

#include "common/apperror.h"
#include "exact.h"
#include "indexseries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// A judicial debt brought up to date as the courts do it: each installment corrected month by
// month by its rule's index, with simple interest, partial payments taken first from interest
// and then from principal (Código Civil art. 354), then art. 523 §1º of the CPC and the
// honorários sucumbenciais. A pure function of the request and the series: no storage, no
// clock, no window. Every figure is exact (see exact.h) and the total is rounded to centavos
// once, half up.
namespace DebtCalculation {

// Each rule splits the period at the dates its law names.
enum class Rule {
    // IPCA with the taxa legal from 30/08/2024 (Lei 14.905/2024); before, the choice below.
    Civil,
    // IPCA-E with the poupança's interest until 11/2021, SELIC alone from 12/2021 (EC 113/2021).
    Fazenda,
    // The same, and for a precatório from 09/2025 IPCA plus 2% a year, never above the SELIC
    // (EC 136/2025, challenged in the STF).
    FazendaPrecatorio,
    // IPCA-E before the filing, SELIC from the filing, IPCA with the taxa legal from 09/2024
    // (ADC 58 and the TST after Lei 14.905/2024).
    Labour,
    // The index and interest chosen.
    Chosen,
};
enum class CivilBefore { CourtTableAndOnePercent, SelicAlone };
enum class Index { None, Ipca, IpcaE, Inpc, Igpm, Selic, Tr, TjspTable };
enum class Interest { None, OnePercent, Selic, LegalRate, Savings };

// The conventions the sources disagree on.
enum class Months {
    Courts,      // from the start month to the month before the end: the courts' tables
    CentralBank, // both the start and the end month: the Banco Central's calculator
};
enum class Deflation { KeepNominal, Full };
enum class PartOfMonth { ThirtyDays, MonthDays };
enum class SelicSum { Summed, Compounded };
enum class FeesBase { BeforeFine, AfterFine };

struct Entry {
    qint64 cents = 0;
    QDate date;
};

struct Request {
    QList<Entry> installments;
    QList<Entry> payments;
    QDate end;
    QDate filing; // the labour rule's
    Rule rule = Rule::Civil;
    CivilBefore civilBefore = CivilBefore::CourtTableAndOnePercent;
    Index index = Index::Ipca;
    Interest interest = Interest::OnePercent;
    Months months = Months::Courts;
    Deflation deflation = Deflation::KeepNominal;
    PartOfMonth partOfMonth = PartOfMonth::ThirtyDays;
    SelicSum selicSum = SelicSum::Summed;
    bool fine523 = false;
    bool fees523 = false;
    qint64 feesMicro = 0; // honorários sucumbenciais, millionths of a percent of the base
    FeesBase feesBase = FeesBase::BeforeFine;
};

// A calculation that cannot be made, said in one sentence.
class Refusal : public AppError {
  public:
    using AppError::AppError;
};

struct Result {
    QStringList memory; // one line a month for each installment; the last line the total
    qint64 principalCents = 0;
    qint64 interestCents = 0;
    qint64 debtCents = 0; // principal and interest, after the payments
    qint64 fineCents = 0;
    qint64 fees523Cents = 0;
    qint64 feesCents = 0;
    qint64 totalCents = 0;
    QDate reached; // the end date, or the earlier date the published months reach
};

// Throws Refusal: no installment, a zero or negative amount, a date that is not valid, an end
// before a start, a payment after the end or beyond what is owed, a rule with no published month
// for the period.
Result calculate(const Request& request, const IndexSeries::Store& series);

// The names shown in the window and the memory.
QString ruleName(Rule rule);
QString indexName(Index index);
QString interestName(Interest interest);

} // namespace DebtCalculation
