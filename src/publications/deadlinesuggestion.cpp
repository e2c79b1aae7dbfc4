#include "deadlinesuggestion.h"

#include "publication.h"
#include "publicationtext.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <optional>

namespace {

// The branches of the courts whose deadlines differ: criminal deadlines run on calendar days
// (CPP art. 798), labour appeals take eight days, small claims have their own appeal.
enum Branch : unsigned { Civil = 1, SmallClaims = 2, Labour = 4, Criminal = 8 };
constexpr unsigned kNotCriminal = Civil | SmallClaims | Labour;
constexpr unsigned kCivilCourts = Civil | SmallClaims;

// What a publication asks, by the words that say it. The first rule of the publication's
// branch whose words the text holds gives the suggestion; a blank in a pattern stands for
// any blanks and line breaks.
struct Rule {
    unsigned branches;
    const char* words;
    const char* description;
    int days;
    const char* basis;
};

// A sentence, not the class of a case that carries one out ("cumprimento de sentença").
constexpr const char* kJudgment =
    "(?<!cumprimento\\sde\\s)sentenca|julgo (parcialmente )?(procedente|improcedente)|julgo extint|homologo";

const std::array kRules = {
    Rule{Criminal, "embargos de declaracao|embargos declaratorios", "Embargos de Declaração", 2,
         "CPP art. 619"},
    Rule{Criminal, "resposta a acusacao|cite-se|citacao|citad[oa]", "Resposta à acusação", 10,
         "CPP art. 396"},
    Rule{Criminal,
         "(?<!cumprimento\\sde\\s)sentenca|julgo (parcialmente )?(procedente|improcedente)|condeno|absolvo",
         "Apelação criminal", 5, "CPP art. 593"},
    Rule{kNotCriminal, "replica|sobre a contestacao|acerca da contestacao|impugnacao a contestacao",
         "Réplica", 15, "CPC arts. 350 e 351"},
    Rule{Labour, "contrarrazoes|contrarrazoar|contra-razoes", "Contrarrazões", 8, "CLT art. 900"},
    Rule{kCivilCourts, "contrarrazoes|contrarrazoar|contra-razoes", "Contrarrazões", 15,
         "CPC art. 1.010, § 1º"},
    Rule{kNotCriminal, "embargos de declaracao|embargos declaratorios", "Embargos de Declaração", 5,
         "CPC art. 1.023; CLT art. 897-A"},
    // "Citado" is summoned, except where a text cites a law ("dispositivos relevantes citados", the
    // ementa's closing lines).
    Rule{kCivilCourts,
         "cite-se|citacao|(?<!relevantes\\s)(?<!relevante\\s)(?<!acima\\s)(?<!ja\\s)citad[oa]s?|contestar|"
         "contestacao",
         "Contestação", 15, "CPC art. 335"},
    Rule{kNotCriminal,
         "art\\. ?523|pagamento voluntario|efetuar o pagamento|pagar o debito|pagamento do debito|pague(m)? ",
         "Pagamento (art. 523 do CPC)", 15, "CPC art. 523"},
    Rule{Labour, "acordao|acordam", "Recurso de Revista", 8, "CLT art. 896"},
    Rule{kCivilCourts, "acordao|acordam", "Recurso Especial ou Extraordinário", 15, "CPC art. 1.003, § 5º"},
    Rule{Labour, kJudgment, "Recurso Ordinário trabalhista", 8, "CLT art. 895"},
    Rule{SmallClaims, kJudgment, "Recurso Inominado", 10, "Lei 9.099/1995 art. 42"},
    Rule{Civil, kJudgment, "Apelação", 15, "CPC art. 1.003, § 5º"},
    Rule{Civil, "agravo de instrumento|decisao interlocutoria|(in)?defiro (o pedido de )?(a )?tutela",
         "Agravo de Instrumento", 15, "CPC art. 1.003, § 5º"},
};

const QString kManifestation = QStringLiteral("Manifestação");

// " ?" stands for any blanks or none, " " for at least one.
QString pattern(const char* words) {
    return QString::fromUtf8(words)
        .replace(QStringLiteral(" ?"), QStringLiteral("\\s*"))
        .replace(u' ', QStringLiteral("\\s+"));
}

QRegularExpression wholeWords(const QString& alternatives) {
    return QRegularExpression(QStringLiteral("(?<![a-z0-9])(") + alternatives + QStringLiteral(")"));
}

Branch branchOf(const Publication& publication) {
    const QString court = publication.court.trimmed().toUpper();
    if (court.startsWith(QStringLiteral("TRT")) || court == u"TST")
        return Labour;
    const QString classAndOrgan = PublicationText::fold(publication.className + u' ' + publication.organ);
    if (classAndOrgan.contains(QStringLiteral("penal")) || classAndOrgan.contains(QStringLiteral("criminal")))
        return Criminal;
    if (classAndOrgan.contains(QStringLiteral("juizado")))
        return SmallClaims;
    return Civil;
}

int numberWord(const QString& word) {
    static const QHash<QString, int> numbers = {
        {QStringLiteral("um"), 1},      {QStringLiteral("dois"), 2},    {QStringLiteral("tres"), 3},
        {QStringLiteral("quatro"), 4},  {QStringLiteral("cinco"), 5},   {QStringLiteral("seis"), 6},
        {QStringLiteral("sete"), 7},    {QStringLiteral("oito"), 8},    {QStringLiteral("nove"), 9},
        {QStringLiteral("dez"), 10},    {QStringLiteral("doze"), 12},   {QStringLiteral("quinze"), 15},
        {QStringLiteral("vinte"), 20},  {QStringLiteral("trinta"), 30}, {QStringLiteral("sessenta"), 60},
        {QStringLiteral("noventa"), 90}};
    bool digits = false;
    const int value = word.toInt(&digits);
    return digits ? value : numbers.value(word, 0);
}

// "no prazo de 10 (dez) dias", "em cinco dias úteis": the days a publication sets itself.
struct StatedDays {
    int days = 0;
    std::optional<Deadlines::Counting> counting;
    qsizetype start = 0;
    qsizetype length = 0;
};
StatedDays statedDays(const QString& folded) {
    static const QRegularExpression stated(pattern(
        "(?<![a-z])(prazo (comum |sucessivo |improrrogavel )?de|no prazo de|dentro de|em) "
        "([0-9]{1,3}|um|dois|tres|quatro|cinco|seis|sete|oito|nove|dez|doze|quinze|vinte|trinta|sessenta|"
        "noventa)( ?\\([^)]{0,30}\\))? dias( (corridos|uteis))?"));
    const QRegularExpressionMatch found = stated.match(folded);
    if (!found.hasMatch())
        return {};
    StatedDays result{numberWord(found.captured(3)), std::nullopt, found.capturedStart(),
                      found.capturedLength()};
    if (found.captured(6) == u"corridos")
        result.counting = Deadlines::Counting::CalendarDays;
    else if (found.captured(6) == u"uteis")
        result.counting = Deadlines::Counting::BusinessDays;
    return result;
}

// A date after `from` in the folded text, written 12/05/2025 or 12 de maio de 2025, and where
// it ends.
struct FoundDate {
    QDate date;
    qsizetype end = -1;
};
FoundDate dateAfter(const QString& folded, qsizetype from, qsizetype within) {
    static const QRegularExpression written(
        pattern("(?<![0-9])([0-9]{1,2})(?:[/.]([0-9]{1,2})[/.]([0-9]{4})|(?:o|º)? de "
                "(janeiro|fevereiro|marco|abril|maio|"
                "junho|julho|agosto|setembro|outubro|novembro|dezembro) de ([0-9]{4}))"));
    static const QStringList months = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("marco"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    QRegularExpressionMatchIterator matches = written.globalMatch(folded.left(from + within), from);
    while (matches.hasNext()) {
        const QRegularExpressionMatch found = matches.next();
        const int day = found.captured(1).toInt();
        const QDate date =
            found.captured(2).isEmpty()
                ? QDate(found.captured(5).toInt(), int(months.indexOf(found.captured(4))) + 1, day)
                : QDate(found.captured(3).toInt(), found.captured(2).toInt(), day);
        if (date.isValid())
            return {date, found.capturedEnd()};
    }
    return {};
}

// "às 14h30", "14:30 horas", "às 9 horas": the first time shortly after a date.
QTime timeAfter(const QString& folded, qsizetype from) {
    static const QRegularExpression written(
        pattern("[^0-9]{0,40}?(?<![0-9])([0-9]{1,2}) ?(?:h|:|horas?)(?: ?([0-9]{2}))?"));
    const QRegularExpressionMatch found = written.match(folded, from, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    if (!found.hasMatch())
        return {};
    const QTime time(found.captured(1).toInt(), found.captured(2).isEmpty() ? 0 : found.captured(2).toInt());
    return time.isValid() ? time : QTime();
}

// The notice of a hearing to come: "audiência" near the words that set one, and a date from
// the publication's day on after it.
std::optional<DeadlineSuggestion> hearingIn(const Publication& publication, const QString& text,
                                            const QString& folded) {
    static const QRegularExpression hearing(QStringLiteral("audiencia"));
    static const QRegularExpression setting(
        pattern("design|redesign|marcad|agendad|pauta|realizar-se-a|sera realizada|fica mantida|comparec"));
    constexpr qsizetype kBefore = 200;
    constexpr qsizetype kAfter = 300;
    QRegularExpressionMatchIterator mentions = hearing.globalMatch(folded);
    while (mentions.hasNext()) {
        const QRegularExpressionMatch mention = mentions.next();
        const qsizetype windowStart = std::max<qsizetype>(0, mention.capturedStart() - kBefore);
        if (!setting.match(folded.mid(windowStart, kBefore + kAfter)).hasMatch())
            continue;
        const FoundDate found = dateAfter(folded, mention.capturedStart(), kAfter);
        if (!found.date.isValid() || found.date < publication.availableOn)
            continue;
        DeadlineSuggestion suggestion;
        suggestion.kind = DeadlineSuggestion::Kind::Hearing;
        suggestion.description = QStringLiteral("Audiência");
        suggestion.hearingDate = found.date;
        suggestion.hearingTime = timeAfter(folded, found.end);
        suggestion.evidence = text.mid(mention.capturedStart(), found.end - mention.capturedStart());
        return suggestion;
    }
    return std::nullopt;
}

} // namespace

QString DeadlineSuggestion::summary() const {
    if (kind == Kind::Hearing)
        return QStringLiteral("Audiência em %1%2")
            .arg(hearingDate.toString(QStringLiteral("dd/MM/yyyy")),
                 hearingTime.isValid()
                     ? QStringLiteral(" às ") + hearingTime.toString(QStringLiteral("HH:mm"))
                     : QString());
    return QStringLiteral("%1, %2 %3")
        .arg(description)
        .arg(days)
        .arg(Deadlines::countingText(counting).toLower());
}

namespace DeadlineSuggestions {

DeadlineSuggestion suggest(const Publication& publication) {
    const QString text = PublicationText::readable(publication.text);
    const QString folded = PublicationText::fold(text);
    if (std::optional<DeadlineSuggestion> hearing = hearingIn(publication, text, folded))
        return *hearing;
    const Branch branch = branchOf(publication);
    // Criminal deadlines run on calendar days (CPP art. 798).
    const Deadlines::Counting counting =
        branch == Criminal ? Deadlines::Counting::CalendarDays : Deadlines::Counting::BusinessDays;
    const QString searched = PublicationText::fold(publication.kind) + u' ';
    static const QList<QRegularExpression> ruleWords = [] {
        QList<QRegularExpression> compiled;
        for (const Rule& rule : kRules)
            compiled << wholeWords(pattern(rule.words));
        return compiled;
    }();
    for (qsizetype i = 0; i < qsizetype(kRules.size()); ++i) {
        const Rule& rule = kRules[size_t(i)];
        if (!(rule.branches & branch))
            continue;
        const QRegularExpression& words = ruleWords[i];
        QRegularExpressionMatch found = words.match(folded);
        const bool inKind = !found.hasMatch() && words.match(searched).hasMatch();
        if (!found.hasMatch() && !inKind)
            continue;
        DeadlineSuggestion suggestion;
        suggestion.description = QString::fromUtf8(rule.description);
        suggestion.days = rule.days;
        suggestion.counting = counting;
        suggestion.basis = QString::fromUtf8(rule.basis);
        suggestion.evidence =
            inKind ? publication.kind : text.mid(found.capturedStart(), found.capturedLength());
        return suggestion;
    }
    DeadlineSuggestion suggestion;
    suggestion.description = kManifestation;
    const StatedDays stated = statedDays(folded);
    if (stated.days > 0) {
        suggestion.days = stated.days;
        suggestion.counting = stated.counting.value_or(counting);
        suggestion.basis = QStringLiteral("prazo fixado na publicação");
        suggestion.evidence = text.mid(stated.start, stated.length);
        return suggestion;
    }
    // Where neither the law nor the judge sets one (CPC art. 218, § 3º).
    suggestion.days = 5;
    suggestion.counting = counting;
    suggestion.basis =
        branch == Criminal ? QStringLiteral("CPP art. 798") : QStringLiteral("CPC art. 218, § 3º");
    return suggestion;
}

} // namespace DeadlineSuggestions

DeadlineDraft DeadlineDraft::of(const Publication& publication, qint64 recordCode,
                                const DeadlineSuggestion& suggestion) {
    DeadlineDraft draft;
    draft.publicationId = publication.id;
    draft.recordCode = recordCode;
    draft.court = publication.court;
    draft.description = suggestion.description;
    draft.request.event = Deadlines::Event::GazetteAvailability;
    draft.request.date = publication.availableOn;
    draft.request.days = suggestion.days;
    draft.request.counting = suggestion.counting;
    return draft;
}
