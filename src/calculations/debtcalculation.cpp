#include "debtcalculation.h"

#include <algorithm>
#include <optional>

namespace DebtCalculation {

using Exact::Wide;
using IndexSeries::Id;

namespace {

// The dates the rules split at.
const QDate kLegalRateStart(2024, 8, 30); // Lei 14.905/2024 in force
const QDate kIpcaMonth(2024, 9, 1);       // the courts' tables by IPCA from September 2024
const QDate kSelicMonth(2021, 12, 1);     // EC 113/2021: SELIC from December 2021
const QDate kPrecatorioMonth(2025, 9, 1); // EC 136/2025, published 10/09/2025
const Wide kTwoPercentAYear = 1666666667; // 2%/12 a month, in 10^-10 percent
constexpr qint64 kOnePercentMicro = Exact::kPercentMicro;

QDate monthOf(QDate day) {
    return QDate(day.year(), day.month(), 1);
}

QString dayText(QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString monthText(QDate month) {
    return month.toString(QStringLiteral("MM/yyyy"));
}

// What corrects a month.
struct Correction {
    enum class Kind { None, Index, SelicAlone, Precatorio } kind = Kind::None;
    Id series = Id::Ipca;
};

Correction correctionFor(const Request& request, QDate month) {
    using Kind = Correction::Kind;
    switch (request.rule) {
    case Rule::Civil:
        if (month >= kIpcaMonth)
            return {Kind::Index, Id::Ipca};
        return request.civilBefore == CivilBefore::SelicAlone ? Correction{Kind::SelicAlone, Id::Selic}
                                                              : Correction{Kind::Index, Id::Inpc};
    case Rule::Fazenda:
        return month < kSelicMonth ? Correction{Kind::Index, Id::IpcaE}
                                   : Correction{Kind::SelicAlone, Id::Selic};
    case Rule::FazendaPrecatorio:
        if (month < kSelicMonth)
            return {Kind::Index, Id::IpcaE};
        return month < kPrecatorioMonth ? Correction{Kind::SelicAlone, Id::Selic}
                                        : Correction{Kind::Precatorio, Id::Ipca};
    case Rule::Labour:
        if (month >= kIpcaMonth)
            return {Kind::Index, Id::Ipca};
        return month < monthOf(request.filing) ? Correction{Kind::Index, Id::IpcaE}
                                               : Correction{Kind::SelicAlone, Id::Selic};
    case Rule::Chosen:
        switch (request.index) {
        case Index::None:
            return {};
        case Index::Ipca:
            return {Kind::Index, Id::Ipca};
        case Index::IpcaE:
            return {Kind::Index, Id::IpcaE};
        case Index::Inpc:
            return {Kind::Index, Id::Inpc};
        case Index::Igpm:
            return {Kind::Index, Id::Igpm};
        case Index::Tr:
            return {Kind::Index, Id::Tr};
        case Index::Selic:
            return {Kind::SelicAlone, Id::Selic};
        case Index::TjspTable:
            return {Kind::Index, month < kIpcaMonth ? Id::Inpc : Id::Ipca};
        }
    }
    return {};
}

// Interest over a span of days.
struct Span {
    QDate from, to; // [from, to)
    enum class Kind { Fixed, Series } kind = Kind::Fixed;
    Id series = Id::Selic;
    qint64 monthlyMicro = kOnePercentMicro;
};

QList<Span> spansFor(const Request& request, QDate from, QDate to) {
    QList<Span> spans;
    const auto add = [&](QDate a, QDate b, Span::Kind kind, Id series) {
        a = std::max(a, from);
        b = std::min(b, to);
        if (a < b)
            spans.append({a, b, kind, series, kOnePercentMicro});
    };
    const QDate always(1900, 1, 1);
    const QDate never(9999, 12, 31);
    switch (request.rule) {
    case Rule::Civil:
        if (request.civilBefore == CivilBefore::CourtTableAndOnePercent) {
            add(always, kLegalRateStart, Span::Kind::Fixed, Id::Selic);
            add(kLegalRateStart, never, Span::Kind::Series, Id::LegalRate);
        } else {
            // The SELIC alone covers every whole month before September 2024.
            add(kIpcaMonth, never, Span::Kind::Series, Id::LegalRate);
        }
        break;
    case Rule::Fazenda:
    case Rule::FazendaPrecatorio:
        add(always, kSelicMonth, Span::Kind::Series, Id::Savings);
        break;
    case Rule::Labour:
        add(std::max(kIpcaMonth, request.filing), never, Span::Kind::Series, Id::LegalRate);
        break;
    case Rule::Chosen:
        switch (request.interest) {
        case Interest::None:
            break;
        case Interest::OnePercent:
            add(always, never, Span::Kind::Fixed, Id::Selic);
            break;
        case Interest::Selic:
            add(always, never, Span::Kind::Series, Id::Selic);
            break;
        case Interest::LegalRate:
            add(always, never, Span::Kind::Series, Id::LegalRate);
            break;
        case Interest::Savings:
            add(always, never, Span::Kind::Series, Id::Savings);
            break;
        }
        break;
    }
    return spans;
}

// The interest a month adds, in 10^-10 percent, and what the memory says of it.
struct MonthInterest {
    Wide percent = 0;
    QStringList said;
};

// Interest of each month of a span: a fixed rate by whole months from the span's first day
// and the days left (over 30 or over that month's days), accrued in the month each period
// ends; a series month by month, a part of a month by its days over the month's days (the
// Resolução CMN 5.171/2024 for the taxa legal). Gives false, with the month, when a series
// lacks one.
bool interestOf(const Span& span, const Request& request, const IndexSeries::Store& store,
                QMap<QDate, MonthInterest>& months, QDate& missing) {
    if (span.kind == Span::Kind::Fixed) {
        const Wide full = Wide(span.monthlyMicro) * Exact::kInterestScale;
        int whole = 0;
        QDate at = span.from;
        while (span.from.addMonths(whole + 1) <= span.to) {
            ++whole;
            const QDate ends = span.from.addMonths(whole);
            MonthInterest& month = months[monthOf(ends.addDays(-1))];
            month.percent += full;
            month.said << QStringLiteral("1 mês a %1%").arg(Exact::percentText(span.monthlyMicro));
            at = ends;
        }
        const qint64 days = at.daysTo(span.to);
        if (days > 0) {
            const int divisor = request.partOfMonth == PartOfMonth::ThirtyDays ? 30 : at.daysInMonth();
            MonthInterest& month = months[monthOf(span.to.addDays(-1))];
            month.percent += Exact::divideRounded(full * days, divisor);
            month.said << QStringLiteral("%1 dia(s)/%2 a %3%")
                              .arg(days)
                              .arg(divisor)
                              .arg(Exact::percentText(span.monthlyMicro));
        }
        return true;
    }
    const IndexSeries::Series& series = store.series(span.series);
    for (QDate month = monthOf(span.from); month < span.to; month = month.addMonths(1)) {
        const QDate a = std::max(month, span.from);
        const QDate b = std::min(month.addMonths(1), span.to);
        if (!series.has(month)) {
            missing = month;
            return false;
        }
        const qint64 rate = std::max<qint64>(series.value(month), 0);
        const qint64 days = a.daysTo(b);
        MonthInterest& entry = months[month];
        if (days == month.daysInMonth()) {
            entry.percent += Wide(rate) * Exact::kInterestScale;
            entry.said << QStringLiteral("%1 %2%").arg(IndexSeries::label(span.series),
                                                       Exact::percentText(rate));
        } else {
            entry.percent +=
                Exact::divideRounded(Wide(rate) * Exact::kInterestScale * days, month.daysInMonth());
            entry.said << QStringLiteral("%1 %2% × %3/%4 dias")
                              .arg(IndexSeries::label(span.series), Exact::percentText(rate))
                              .arg(days)
                              .arg(month.daysInMonth());
        }
    }
    return true;
}

// The months whose index corrects a piece of the debt from `from` to `to`.
std::pair<QDate, QDate> countedMonths(const Request& request, QDate from, QDate to, bool continuation) {
    QDate first = monthOf(from);
    QDate last = monthOf(to);
    if (request.months == Months::Courts)
        last = last.addMonths(-1);
    else if (continuation)
        first = first.addMonths(1);
    return {first, last};
}

// The first month a series the piece needs has not been published; invalid when none.
// Throws Refusal when the series begins after the piece.
QDate firstMissing(const Request& request, const IndexSeries::Store& store, QDate from, QDate to) {
    std::optional<QDate> missing;
    const auto note = [&](QDate month) {
        if (!missing || month < *missing)
            missing = month;
    };
    const auto need = [&](Id id, QDate month) {
        const IndexSeries::Series& series = store.series(id);
        if (series.has(month))
            return;
        if (!series.first.isValid() || month < series.first)
            throw Refusal(
                series.first.isValid()
                    ? QStringLiteral("Não há índices para este período: a série %1 do programa começa em %2, "
                                     "depois de %3.")
                          .arg(IndexSeries::label(id), monthText(series.first), monthText(month))
                    : QStringLiteral("Não há índices para este período: o programa não tem nenhum mês da "
                                     "série %1. Use \"Atualizar índices\".")
                          .arg(IndexSeries::label(id)));
        note(month);
    };
    const auto [first, last] = countedMonths(request, from, to, false);
    for (QDate month = first; month <= last; month = month.addMonths(1)) {
        const Correction correction = correctionFor(request, month);
        switch (correction.kind) {
        case Correction::Kind::None:
            break;
        case Correction::Kind::Index:
        case Correction::Kind::SelicAlone:
            need(correction.series, month);
            break;
        case Correction::Kind::Precatorio:
            need(Id::Ipca, month);
            need(Id::Selic, month);
            break;
        }
    }
    QMap<QDate, MonthInterest> ignored;
    for (const Span& span : spansFor(request, from, to)) {
        QDate gap;
        if (span.kind == Span::Kind::Series && !interestOf(span, request, store, ignored, gap))
            need(span.series, gap);
    }
    return missing.value_or(QDate());
}

// A part of the debt on its way to the end: its principal (corrected) and its interest, as
// valued at `from`.
struct Piece {
    QString title;
    QDate from;
    Wide principal = 0;
    Wide interest = 0;
    bool continuation = false;
};

// The piece brought from its date to `to`, a line a month in the memory.
Piece advance(const Request& request, const IndexSeries::Store& store, const Piece& piece, QDate to,
              QStringList& memory) {
    const Wide base = piece.principal;
    qint64 corrected = Exact::kFactorOne; // the principal's accumulated correction
    Wide interest = piece.interest;
    Wide interestPercent = 0; // for the memory
    const auto principal = [&] {
        const qint64 factor =
            request.deflation == Deflation::KeepNominal ? std::max(corrected, Exact::kFactorOne) : corrected;
        return Exact::timesFactor(base, factor);
    };

    QMap<QDate, MonthInterest> interestByMonth;
    for (const Span& span : spansFor(request, piece.from, to)) {
        QDate ignored;
        interestOf(span, request, store, interestByMonth, ignored);
    }
    const auto [first, last] = countedMonths(request, piece.from, to, piece.continuation);

    // A run of months of the SELIC alone applies once to what is owed when it begins.
    bool inSelic = false;
    Wide selicBase = 0;
    qint64 selicSum = 0;
    qint64 selicFactor = Exact::kFactorOne;
    const auto endSelic = [&] {
        if (!inSelic)
            return;
        inSelic = false;
        const Wide gained = request.selicSum == SelicSum::Summed
                                ? Exact::timesInterest(selicBase, Wide(selicSum) * Exact::kInterestScale)
                                : Exact::timesFactor(selicBase, selicFactor) - selicBase;
        interest += gained;
        memory << QStringLiteral("    SELIC %1 no período: %2 sobre %3")
                      .arg(request.selicSum == SelicSum::Summed ? QStringLiteral("somada")
                                                                : QStringLiteral("capitalizada"),
                           request.selicSum == SelicSum::Summed
                               ? Exact::percentText(selicSum) + u'%'
                               : QStringLiteral("fator ") + Exact::factorText(selicFactor),
                           Exact::moneyText(Exact::centsOf(selicBase)))
               << QStringLiteral("    Acréscimo da SELIC: %1").arg(Exact::moneyText(Exact::centsOf(gained)));
        selicSum = 0;
        selicFactor = Exact::kFactorOne;
    };

    memory << piece.title;
    const QDate lastMonth = std::max(last, monthOf(to.addDays(-1)));
    for (QDate month = std::min(first, monthOf(piece.from)); month <= lastMonth; month = month.addMonths(1)) {
        QString line = QStringLiteral("  ") + monthText(month) + QStringLiteral("  ");
        const bool counted = month >= first && month <= last;
        const Correction correction = counted ? correctionFor(request, month) : Correction{};
        if (correction.kind != Correction::Kind::SelicAlone)
            endSelic();
        switch (correction.kind) {
        case Correction::Kind::None:
            line += counted ? QStringLiteral("sem correção") : QStringLiteral("mês não contado na correção");
            break;
        case Correction::Kind::Index: {
            const qint64 rate = store.series(correction.series).value(month);
            const qint64 factor = Exact::factorOf(rate);
            corrected = Exact::multiplyFactors(corrected, factor);
            interest = Exact::timesFactor(interest, factor);
            line += QStringLiteral("%1  %2%  fator %3  acumulado %4")
                        .arg(IndexSeries::label(correction.series), Exact::percentText(rate),
                             Exact::factorText(factor), Exact::factorText(corrected));
            break;
        }
        case Correction::Kind::SelicAlone: {
            const qint64 rate = store.series(Id::Selic).value(month);
            if (!inSelic) {
                inSelic = true;
                selicBase = principal() + interest;
            }
            selicSum += rate;
            selicFactor = Exact::multiplyFactors(selicFactor, Exact::factorOf(rate));
            line += request.selicSum == SelicSum::Summed
                        ? QStringLiteral("%1  %2%  soma %3%")
                              .arg(IndexSeries::label(Id::Selic), Exact::percentText(rate),
                                   Exact::percentText(selicSum))
                        : QStringLiteral("%1  %2%  fator %3  acumulado %4")
                              .arg(IndexSeries::label(Id::Selic), Exact::percentText(rate),
                                   Exact::factorText(Exact::factorOf(rate)), Exact::factorText(selicFactor));
            break;
        }
        case Correction::Kind::Precatorio: {
            const qint64 ipca = store.series(Id::Ipca).value(month);
            const qint64 selic = store.series(Id::Selic).value(month);
            if (Wide(ipca) * Exact::kInterestScale + kTwoPercentAYear > Wide(selic) * Exact::kInterestScale) {
                const Wide gained =
                    Exact::timesInterest(principal() + interest, Wide(selic) * Exact::kInterestScale);
                interest += gained;
                line += QStringLiteral("%1 %2% + 2% a.a. passa da %3 %4%: vale a SELIC, %5")
                            .arg(IndexSeries::label(Id::Ipca), Exact::percentText(ipca),
                                 IndexSeries::label(Id::Selic), Exact::percentText(selic),
                                 Exact::moneyText(Exact::centsOf(gained)));
            } else {
                const qint64 factor = Exact::factorOf(ipca);
                corrected = Exact::multiplyFactors(corrected, factor);
                interest = Exact::timesFactor(interest, factor);
                interest += Exact::timesInterest(principal(), kTwoPercentAYear);
                interestPercent += kTwoPercentAYear;
                line += QStringLiteral("%1  %2%  fator %3  acumulado %4  juros 2% a.a. 0,166667%")
                            .arg(IndexSeries::label(Id::Ipca), Exact::percentText(ipca),
                                 Exact::factorText(factor), Exact::factorText(corrected));
            }
            break;
        }
        }
        const auto found = interestByMonth.constFind(month);
        if (found != interestByMonth.cend()) {
            interest += Exact::timesInterest(principal(), found->percent);
            interestPercent += found->percent;
            line += QStringLiteral("  juros %1 (%2), acumulados %3")
                        .arg(Exact::interestText(found->percent), found->said.join(QStringLiteral("; ")),
                             Exact::interestText(interestPercent));
        }
        memory << line;
    }
    endSelic();
    Piece reached = piece;
    reached.from = to;
    reached.principal = principal();
    reached.interest = interest;
    memory << QStringLiteral("    Principal corrigido: %1   Juros: %2   Soma: %3")
                  .arg(Exact::moneyText(Exact::centsOf(reached.principal)),
                       Exact::moneyText(Exact::centsOf(reached.interest)),
                       Exact::moneyText(Exact::centsOf(reached.principal + reached.interest)));
    return reached;
}

void check(const Request& request) {
    if (request.installments.isEmpty())
        throw Refusal(QStringLiteral("Inclua ao menos uma parcela, com o valor e a data."));
    if (!request.end.isValid())
        throw Refusal(QStringLiteral("A data final do cálculo não é uma data que exista."));
    for (const Entry& entry : request.installments) {
        if (!entry.date.isValid())
            throw Refusal(QStringLiteral("A data de uma parcela não é uma data que exista."));
        if (entry.cents <= 0)
            throw Refusal(QStringLiteral("O valor de cada parcela deve ser maior que zero."));
        if (entry.cents > Exact::kMostCents)
            throw Refusal(QStringLiteral("O valor de uma parcela passa de %1.")
                              .arg(Exact::moneyText(Exact::kMostCents)));
        if (entry.date > request.end)
            throw Refusal(QStringLiteral("A data final (%1) é anterior à parcela de %2.")
                              .arg(dayText(request.end), dayText(entry.date)));
    }
    const QDate start = std::min_element(request.installments.cbegin(), request.installments.cend(),
                                         [](const Entry& a, const Entry& b) { return a.date < b.date; })
                            ->date;
    for (const Entry& payment : request.payments) {
        if (!payment.date.isValid())
            throw Refusal(QStringLiteral("A data de um pagamento não é uma data que exista."));
        if (payment.cents <= 0)
            throw Refusal(QStringLiteral("O valor de cada pagamento deve ser maior que zero."));
        if (payment.date > request.end)
            throw Refusal(QStringLiteral("O pagamento de %1 é posterior à data final (%2).")
                              .arg(dayText(payment.date), dayText(request.end)));
        if (payment.date < start)
            throw Refusal(QStringLiteral("O pagamento de %1 é anterior à primeira parcela (%2).")
                              .arg(dayText(payment.date), dayText(start)));
    }
    if (request.rule == Rule::Labour && !request.filing.isValid())
        throw Refusal(
            QStringLiteral("Informe a data do ajuizamento: a regra trabalhista muda de índice nela."));
    if (request.feesMicro < 0 || request.feesMicro > 100 * Exact::kPercentMicro)
        throw Refusal(QStringLiteral("Os honorários sucumbenciais vão de 0% a 100%."));
}

// The end the published months reach: the day before the first month missing (the first day
// of that month by the courts' count, which stops before it).
QDate reachedEnd(const Request& request, const IndexSeries::Store& store) {
    QDate end = request.end;
    for (const Entry& entry : request.installments) {
        const QDate missing = firstMissing(request, store, entry.date, end);
        if (!missing.isValid())
            continue;
        end = request.months == Months::Courts ? missing : missing.addDays(-1);
        if (end <= entry.date)
            throw Refusal(QStringLiteral("Não há índices publicados para o período: a série que a regra usa "
                                         "ainda não tem o mês %1.")
                              .arg(monthText(missing)));
    }
    return end;
}

} // namespace

QString ruleName(Rule rule) {
    switch (rule) {
    case Rule::Civil:
        return QStringLiteral("Cível — Código Civil (Lei 14.905/2024)");
    case Rule::Fazenda:
        return QStringLiteral("Fazenda Pública (EC 113/2021)");
    case Rule::FazendaPrecatorio:
        return QStringLiteral("Fazenda Pública — precatório (EC 136/2025, questionada no STF)");
    case Rule::Labour:
        return QStringLiteral("Trabalhista (ADC 58 e TST)");
    case Rule::Chosen:
        return QStringLiteral("Índice e juros à escolha");
    }
    return {};
}

QString indexName(Index index) {
    switch (index) {
    case Index::None:
        return QStringLiteral("Sem correção");
    case Index::Ipca:
        return QStringLiteral("IPCA");
    case Index::IpcaE:
        return QStringLiteral("IPCA-E");
    case Index::Inpc:
        return QStringLiteral("INPC");
    case Index::Igpm:
        return QStringLiteral("IGP-M");
    case Index::Selic:
        return QStringLiteral("SELIC");
    case Index::Tr:
        return QStringLiteral("TR");
    case Index::TjspTable:
        return QStringLiteral("Tabela prática do TJSP");
    }
    return {};
}

QString interestName(Interest interest) {
    switch (interest) {
    case Interest::None:
        return QStringLiteral("Sem juros");
    case Interest::OnePercent:
        return QStringLiteral("1% ao mês, simples");
    case Interest::Selic:
        return QStringLiteral("SELIC");
    case Interest::LegalRate:
        return QStringLiteral("Taxa legal");
    case Interest::Savings:
        return QStringLiteral("Poupança");
    }
    return {};
}

Result calculate(const Request& request, const IndexSeries::Store& store) {
    check(request);
    Result result;
    QStringList& memory = result.memory;
    const QDate end = reachedEnd(request, store);
    result.reached = end;

    memory << QStringLiteral("Regra: %1").arg(ruleName(request.rule));
    if (request.rule == Rule::Chosen)
        memory << QStringLiteral("Índice: %1; juros: %2")
                      .arg(indexName(request.index), interestName(request.interest));
    if (request.rule == Rule::Labour)
        memory << QStringLiteral("Ajuizamento: %1").arg(dayText(request.filing));
    if (request.rule == Rule::FazendaPrecatorio)
        memory << QStringLiteral("A EC 136/2025 é questionada no STF; o cálculo a aplica como escolhido.");
    memory << QStringLiteral("Meses da correção: %1; deflação: %2; parte do mês (juros de 1%): %3; SELIC: %4")
                  .arg(request.months == Months::Courts
                           ? QStringLiteral("como as tabelas dos tribunais")
                           : QStringLiteral("como a Calculadora do Banco Central"),
                       request.deflation == Deflation::KeepNominal
                           ? QStringLiteral("preserva o valor nominal")
                           : QStringLiteral("integral"),
                       request.partOfMonth == PartOfMonth::ThirtyDays ? QStringLiteral("dias/30")
                                                                      : QStringLiteral("dias do mês"),
                       request.selicSum == SelicSum::Summed ? QStringLiteral("somada")
                                                            : QStringLiteral("capitalizada"));
    memory << QStringLiteral("Data final: %1").arg(dayText(request.end));
    if (end != request.end)
        memory << QStringLiteral(
                      "Os índices de %1 em diante ainda não foram publicados: o cálculo vai até %2, "
                      "o último mês publicado.")
                      .arg(monthText(request.months == Months::Courts ? end : end.addMonths(1)),
                           dayText(end));

    // The installments by date, each a piece; a payment brings those due before it to its date.
    QList<std::pair<Entry, int>> installments;
    for (int i = 0; i < request.installments.size(); ++i)
        installments.append({request.installments.at(i), i + 1});
    std::stable_sort(installments.begin(), installments.end(),
                     [](const auto& a, const auto& b) { return a.first.date < b.first.date; });
    QList<Entry> payments = request.payments;
    std::stable_sort(payments.begin(), payments.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });

    QList<Piece> pieces;
    qsizetype nextInstallment = 0;
    const auto takeDue = [&](QDate until) {
        while (nextInstallment < installments.size() &&
               installments.at(nextInstallment).first.date <= until) {
            const auto& [entry, number] = installments.at(nextInstallment++);
            pieces.append({QStringLiteral("Parcela %1: %2 de %3")
                               .arg(number)
                               .arg(Exact::moneyText(entry.cents), dayText(entry.date)),
                           entry.date, Exact::valueOf(entry.cents), 0, false});
        }
    };
    for (const Entry& payment : payments) {
        if (payment.date > end) {
            memory << QStringLiteral(
                          "Pagamento de %1 (%2) não considerado: é posterior ao último mês publicado.")
                          .arg(dayText(payment.date), Exact::moneyText(payment.cents));
            continue;
        }
        takeDue(payment.date);
        Wide principal = 0;
        Wide interest = 0;
        for (const Piece& piece : std::as_const(pieces)) {
            Piece reached = advance(request, store, piece, payment.date, memory);
            principal += reached.principal;
            interest += reached.interest;
        }
        const Wide paid = Exact::valueOf(payment.cents);
        if (paid > principal + interest + Exact::kValueScale / 2)
            throw Refusal(QStringLiteral("O pagamento de %1 (%2) é maior que a dívida naquela data (%3).")
                              .arg(dayText(payment.date), Exact::moneyText(payment.cents),
                                   Exact::moneyText(Exact::centsOf(principal + interest))));
        const Wide onInterest = std::min(paid, interest);
        const Wide onPrincipal = std::min(paid - onInterest, principal);
        memory << QStringLiteral(
                      "Pagamento de %1: %2, abatido primeiro dos juros (%3) e depois do principal (%4), "
                      "Código Civil art. 354")
                      .arg(dayText(payment.date), Exact::moneyText(payment.cents),
                           Exact::moneyText(Exact::centsOf(onInterest)),
                           Exact::moneyText(Exact::centsOf(onPrincipal)));
        pieces = {{QStringLiteral("Saldo após o pagamento de %1: principal %2, juros %3")
                       .arg(dayText(payment.date), Exact::moneyText(Exact::centsOf(principal - onPrincipal)),
                            Exact::moneyText(Exact::centsOf(interest - onInterest))),
                   payment.date, principal - onPrincipal, interest - onInterest, true}};
    }
    takeDue(end);

    Wide principal = 0;
    Wide interest = 0;
    for (const Piece& piece : std::as_const(pieces)) {
        const Piece reached = advance(request, store, piece, end, memory);
        principal += reached.principal;
        interest += reached.interest;
    }
    const Wide debt = principal + interest;
    const Wide tenPercent = Wide(10) * Exact::kPercentMicro * Exact::kInterestScale;
    const Wide fine = request.fine523 ? Exact::timesInterest(debt, tenPercent) : 0;
    const Wide fees523 = request.fees523 ? Exact::timesInterest(debt, tenPercent) : 0;
    const Wide feesBase = request.feesBase == FeesBase::BeforeFine ? debt : debt + fine;
    const Wide fees = Exact::timesInterest(feesBase, Wide(request.feesMicro) * Exact::kInterestScale);
    const Wide total = debt + fine + fees523 + fees;

    result.principalCents = Exact::centsOf(principal);
    result.interestCents = Exact::centsOf(interest);
    result.debtCents = Exact::centsOf(debt);
    result.fineCents = Exact::centsOf(fine);
    result.fees523Cents = Exact::centsOf(fees523);
    result.feesCents = Exact::centsOf(fees);
    result.totalCents = Exact::centsOf(total);

    memory << QStringLiteral("Principal corrigido: %1").arg(Exact::moneyText(result.principalCents))
           << QStringLiteral("Juros: %1").arg(Exact::moneyText(result.interestCents))
           << QStringLiteral("Dívida atualizada em %1: %2")
                  .arg(dayText(end), Exact::moneyText(result.debtCents));
    if (request.fine523)
        memory << QStringLiteral("Multa do art. 523 §1º do CPC, 10%: %1")
                      .arg(Exact::moneyText(result.fineCents));
    if (request.fees523)
        memory << QStringLiteral("Honorários do art. 523 §1º do CPC, 10%: %1")
                      .arg(Exact::moneyText(result.fees523Cents));
    if (request.feesMicro > 0)
        memory << QStringLiteral("Honorários sucumbenciais, %1% sobre %2 (%3): %4")
                      .arg(Exact::percentText(request.feesMicro),
                           request.feesBase == FeesBase::BeforeFine ? QStringLiteral("a dívida")
                                                                    : QStringLiteral("a dívida e a multa"),
                           Exact::moneyText(Exact::centsOf(feesBase)), Exact::moneyText(result.feesCents));
    memory << QStringLiteral("Total atualizado: %1").arg(Exact::moneyText(result.totalCents));
    return result;
}

} // namespace DebtCalculation
