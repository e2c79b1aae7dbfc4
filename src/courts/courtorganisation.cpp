#include "courtorganisation.h"

#include "holidays.h"

#include <algorithm>
#include <cstring>

namespace CourtOrganisation {

namespace {

using Kind = CourtDay::Kind;

// Read in the court's law of organisation or standing rules, or kept by the court's practice.
enum class Basis { Law, Practice };

constexpr int kFromEaster = 0;
constexpr int kAshWednesday = -46;
constexpr int kHolyWednesday = -4;
constexpr int kHolyThursday = -3;
constexpr int kCorpusChristi = 60;

// Every court of the Union: the superior, federal, labour, electoral and military courts.
constexpr const char* kUnion = "Tribunais da União";

struct Rule {
    const char* court;
    int month; // kFromEaster with an Easter offset
    int day;   // or the days from Easter Sunday
    Kind kind;
    const char* reason;
    const char* source;
    Basis basis = Basis::Law;
};

constexpr const char* kAsh = "Quarta-feira de Cinzas";
constexpr const char* kAshFromNoon = "Quarta-feira de Cinzas, expediente a partir das 12h";
constexpr const char* kAshFrom14 = "Quarta-feira de Cinzas, expediente a partir das 14h";
constexpr const char* kHolyWed = "Quarta-feira Santa";
constexpr const char* kHolyThu = "Quinta-feira Santa";
constexpr const char* kCourses = "Criação dos cursos jurídicos";
constexpr const char* kAllSaints = "Dia de Todos os Santos";
constexpr const char* kJustice = "Dia da Justiça";
constexpr const char* kCorpus = "Corpus Christi";
constexpr const char* kJune = "Festejos juninos";

constexpr const char* kTJDFT = "Lei 11.697/2008, art. 60";
constexpr const char* kTJGO = "Lei estadual 21.268/2022 (GO), art. 91";
constexpr const char* kTJGOAsh = "Lei estadual 21.268/2022 (GO), art. 91, III";
constexpr const char* kTJGORules =
    "Regimento Interno do TJGO, art. 155 (redação anterior à Resolução TJGO nº 170/2021)";
constexpr const char* kTJMG =
    "Lei Complementar estadual 59/2001 (MG), art. 313, § 5º, II; Resolução TJMG nº 458/2004";
constexpr const char* kTJMGHolyWeek = "TJMG, Semana Santa de 2022 (quarta a sexta-feira), no levantamento "
                                      "dos tribunais publicado pela Migalhas";
constexpr const char* kTJRJ8Dec = "Lei estadual 6.956/2015 (RJ), art. 66, I";
constexpr const char* kTJRJAsh = "Lei estadual 6.956/2015 (RJ), art. 66, III";
constexpr const char* kTJRJHolyThu = "Lei estadual 6.956/2015 (RJ), art. 66, IV";
constexpr const char* kTJMA = "Lei Complementar estadual 14/1991 (MA), art. 5º-A, § 1º";
constexpr const char* kTJMA2023 = "resolução do TJMA dos feriados de 2023, arts. 3º e 4º";
constexpr const char* kTJRR =
    "Portaria TJRR/PR nº 2.011/2023; Lei Complementar estadual 2/1993 (RR), art. 127, "
    "do código anterior (redação da Lei Complementar 99/2006)";
constexpr const char* kTJBA = "Decreto Judiciário TJBA nº 31/2023; Decreto Judiciário TJBA nº 1.050/2025";
constexpr const char* kTJBA2023 = "Decreto Judiciário TJBA nº 31/2023";
constexpr const char* kTJPE = "Lei Complementar estadual 100/2007 (PE), art. 94";
constexpr const char* kTJPEAct = "Ato TJPE nº 1.352/2019";
constexpr const char* kTJPE8Dec = "Decreto-Lei 8.292/1945, art. 1º, como o cita o Ato TJPE nº 1.352/2019";
constexpr const char* kTJRO = "Código de Organização e Divisão Judiciária de Rondônia, art. 61, § 2º";
constexpr const char* kTJROAsh = "Portaria TJRO nº 32/2016; calendário do TJRO de 2020";
constexpr const char* kTJROCorpus = "calendários do TJRO de 2005 e de 2016";
constexpr const char* kTJCE =
    "Portaria TJCE nº 1.700/2010, pela Lei estadual 12.342/1994 (CE), o código então "
    "vigente";
constexpr const char* kTJSC = "Decreto-Lei 8.292/1945, art. 1º; Resolução GP TJSC nº 1/1985";
constexpr const char* kTJPI = "Resolução TJPI nº 47/2016";
constexpr const char* kTJPIAsh = "Provimento TJPI nº 36/2021, art. 1º, III";
constexpr const char* kUnionCorpus = "Portaria STJ/GDG nº 1.010/2025; Portaria Conjunta TRE-DF nº 29/2022; "
                                     "Portaria JFPE nº 234/2022; Portaria TRE-GO nº 436/2024";
// The courts' acts of 2024 for Corpus Christi, as the survey of every court published that day
// gives them: every court closed on 30/05/2024.
constexpr const char* kSurvey2024 = "atos de 2024 dos tribunais, no levantamento publicado pela Migalhas em "
                                    "30/05/2024";

const Rule kRules[] = {
    {"TJDFT", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJDFT},
    {"TJDFT", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJDFT},
    {"TJDFT", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJDFT},
    {"TJDFT", 8, 11, Kind::NoService, kCourses, kTJDFT},
    {"TJDFT", 11, 1, Kind::NoService, kAllSaints, kTJDFT},
    {"TJDFT", 12, 8, Kind::NoService, kJustice, kTJDFT},
    {"TJDFT", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, "Portaria Conjunta TJDFT nº 1/2024",
     Basis::Practice},
    {"TJGO", kFromEaster, kAshWednesday, Kind::LateStart, kAshFromNoon, kTJGOAsh},
    {"TJGO", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJGO},
    {"TJGO", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJGO},
    {"TJGO", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJGORules},
    {"TJGO", 12, 8, Kind::NoService, kJustice, kTJGORules},
    {"TJMG", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJMGHolyWeek, Basis::Practice},
    {"TJMG", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJMGHolyWeek, Basis::Practice},
    {"TJMG", 12, 8, Kind::NoService, kJustice, kTJMG},
    {"TJRJ", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJRJAsh},
    {"TJRJ", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJRJHolyThu},
    {"TJRJ", 12, 8, Kind::NoService, kJustice, kTJRJ8Dec},
    {"TJMA", kFromEaster, kAshWednesday, Kind::LateStart, kAshFromNoon, kTJMA2023, Basis::Practice},
    {"TJMA", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJMA2023, Basis::Practice},
    {"TJMA", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJMA},
    {"TJMA", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJMA2023, Basis::Practice},
    {"TJMA", 8, 11, Kind::NoService, kCourses, kTJMA},
    {"TJMA", 12, 8, Kind::NoService, kJustice, kTJMA},
    {"TJRR", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJRR, Basis::Practice},
    {"TJRR", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJRR, Basis::Practice},
    {"TJRR", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJRR, Basis::Practice},
    {"TJRR", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, "Portaria TJRR/PR nº 2.011/2023",
     Basis::Practice},
    {"TJRR", 8, 11, Kind::NoService, kCourses, kTJRR, Basis::Practice},
    {"TJRR", 11, 1, Kind::NoService, kAllSaints, kTJRR, Basis::Practice},
    {"TJRR", 12, 8, Kind::NoService, kJustice, kTJRR, Basis::Practice},
    {"TJBA", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJBA2023, Basis::Practice},
    {"TJBA", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJBA, Basis::Practice},
    {"TJBA", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJBA, Basis::Practice},
    {"TJBA", 8, 11, Kind::NoService, kCourses, kTJBA2023, Basis::Practice},
    {"TJBA", 12, 8, Kind::NoService, kJustice, kTJBA, Basis::Practice},
    {"TJPE", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJPEAct, Basis::Practice},
    {"TJPE", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJPEAct, Basis::Practice},
    {"TJPE", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJPEAct, Basis::Practice},
    {"TJPE", 6, 23, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 24, Kind::NoService, "São João", kTJPEAct, Basis::Practice},
    {"TJPE", 6, 25, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 26, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 27, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 28, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 29, Kind::NoService, kJune, kTJPE},
    {"TJPE", 6, 30, Kind::NoService, kJune, kTJPE},
    {"TJPE", 8, 11, Kind::NoService, kCourses, kTJPE},
    {"TJPE", 12, 8, Kind::NoService, kJustice, kTJPE8Dec},
    {"TJRO", kFromEaster, kAshWednesday, Kind::LateStart, kAshFrom14, kTJROAsh, Basis::Practice},
    {"TJRO", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJRO},
    {"TJRO", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJROCorpus, Basis::Practice},
    {"TJCE", 12, 8, Kind::NoService, kJustice, kTJCE, Basis::Practice},
    {"TJSC", 12, 8, Kind::NoService, kJustice, kTJSC},
    {"TJPI", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJPIAsh, Basis::Practice},
    {"TJPI", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJPI},
    {kUnion, kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kUnionCorpus, Basis::Practice},
};

// The state courts that closed on Corpus Christi in the acts read; the TJMG closes only where a
// city's law makes it a holiday (Resolução TJMG nº 458/2004), so it is none of them.
struct CorpusChristi {
    const char* court;
    const char* acts;
};
constexpr CorpusChristi kCorpusChristiByActs[] = {
    {"TJAC", kSurvey2024},
    {"TJAL", kSurvey2024},
    {"TJAM", kSurvey2024},
    {"TJAP", kSurvey2024},
    {"TJCE", kSurvey2024},
    {"TJES", kSurvey2024},
    {"TJMS", "Portaria TJMS nº 983/2025; atos de 2024 dos tribunais, no levantamento publicado pela Migalhas "
             "em 30/05/2024"},
    {"TJMT", kSurvey2024},
    {"TJPA", kSurvey2024},
    {"TJPB", kSurvey2024},
    {"TJPI", kSurvey2024},
    {"TJPR",
     "Decreto Judiciário TJPR nº 621/2025; atos de 2024 dos tribunais, no levantamento publicado pela "
     "Migalhas em 30/05/2024"},
    {"TJRJ", kSurvey2024},
    {"TJRN", kSurvey2024},
    {"TJRS", kSurvey2024},
    {"TJSC", kSurvey2024},
    {"TJSE", kSurvey2024},
    {"TJSP",
     "Provimento CSM nº 2.813/2025; atos de 2024 dos tribunais, no levantamento publicado pela Migalhas "
     "em 30/05/2024"},
    {"TJTO", kSurvey2024},
};

QString sourceOf(const char* source, Basis basis) {
    const QString text = QString::fromUtf8(source);
    return basis == Basis::Practice ? QStringLiteral("%1: %2").arg(QString::fromUtf8(kPracticeMark), text)
                                    : text;
}

QList<Rule> rulesOf(const QString& court, bool ofTheUnion) {
    QList<Rule> rules;
    for (const Rule& rule : kRules)
        if (court == QLatin1String(rule.court) || (ofTheUnion && std::strcmp(rule.court, kUnion) == 0))
            rules.append(rule);
    for (const CorpusChristi& closed : kCorpusChristiByActs)
        if (court == QLatin1String(closed.court))
            rules.append({closed.court, kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, closed.acts,
                          Basis::Practice});
    return rules;
}

QList<Rule> allRules() {
    QList<Rule> rules(std::begin(kRules), std::end(kRules));
    for (const CorpusChristi& closed : kCorpusChristiByActs)
        rules.append({closed.court, kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, closed.acts,
                      Basis::Practice});
    return rules;
}

QDate dateOf(const Rule& rule, int year) {
    if (rule.month == kFromEaster)
        return CourtHolidays::easterSunday(year).addDays(rule.day);
    return QDate(year, rule.month, rule.day);
}

QString whenText(const Rule& rule) {
    static const QStringList months = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    QString when;
    if (rule.month != kFromEaster)
        when = QStringLiteral("%1 de %2")
                   .arg(rule.day == 1 ? QStringLiteral("1º") : QString::number(rule.day),
                        months.at(rule.month - 1));
    else
        when = QString::fromUtf8(rule.reason).section(u',', 0, 0);
    if (rule.kind != Kind::NoService)
        when += QStringLiteral(", ") + QString::fromUtf8(rule.reason).section(u',', 1).trimmed();
    return when;
}

} // namespace

QList<CourtDay> days(const QString& court, bool ofTheUnion, int year) {
    QList<CourtDay> found;
    if (!QDate(year, 1, 1).isValid())
        return found;
    for (const Rule& rule : rulesOf(court, ofTheUnion)) {
        const CourtDay::Origin origin =
            rule.basis == Basis::Practice ? CourtDay::Origin::Practice : CourtDay::Origin::Law;
        found.append({dateOf(rule, year),
                      rule.kind,
                      QString::fromUtf8(rule.reason),
                      sourceOf(rule.source, rule.basis),
                      {},
                      origin});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const CourtDay& a, const CourtDay& b) { return a.date < b.date; });
    return found;
}

QList<Listed> table() {
    QList<Listed> listed;
    for (const Rule& rule : allRules())
        listed.append({QString::fromUtf8(rule.court), whenText(rule), QString::fromUtf8(rule.reason),
                       sourceOf(rule.source, rule.basis)});
    return listed;
}

} // namespace CourtOrganisation
