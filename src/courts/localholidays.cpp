#include "localholidays.h"

#include "courtorganisation.h"
#include "holidays.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>

namespace LocalHolidays {

namespace {

// How a law moves its day off the date it names.
enum class Move {
    None,
    // Lei 2.126/2009 (AC): a state holiday falling from Monday to Thursday is kept on that
    // week's Friday, or on the Thursday before it when that Friday is a holiday already.
    ToFriday,
    // Lei 7.530/2013 (AL): on a Tuesday, kept on the Monday before; on a Thursday, on the
    // Friday after.
    NearWeekend,
};

constexpr int kFixedDate = 0;
constexpr int kCorpusChristi = 60;

// Read in a law (or in a court's calendar or a government's list that names the day), or kept
// because the court closed on it every year by its acts, the law not found.
enum class Basis { Law, Practice };

struct Rule {
    const char* state;
    bool capital;
    int month; // kFixedDate with an Easter offset
    int day;   // or the days from Easter Sunday
    int fromYear;
    const char* reason;
    const char* source;
    Move move = Move::None;
    Basis basis = Basis::Law;
};

// Days a state or a city keeps by a yearly act of its own, the law behind it not read: the act
// named is the one read (a court's calendar, the government's list of its holidays).
constexpr const char* kAlagoasDecrees =
    "decretos anuais de feriados do Estado de Alagoas (2026: Decreto estadual 106.093/2025)";
constexpr const char* kMaceioDecree = "Decreto municipal 9.980/2025 (Maceió), dos feriados municipais";
constexpr const char* kSalvadorDecree =
    "Decreto Judiciário TJBA nº 9/2026, dos feriados municipais das comarcas (Salvador)";
constexpr const char* kCampoGrandeAct = "Portaria TJMS nº 1.536/2023 (feriados municipais de Campo Grande)";
constexpr const char* kCuiabaDecree =
    "Decreto municipal 9.996/2023 (Cuiabá), das Leis municipais 1.077/1968, 3.991/2000 e 5.576/2012";
constexpr const char* kFlorianopolisLaw = "Lei municipal 3.247/1989 (Florianópolis)";
constexpr const char* kSaoLuisActs =
    "resolução do TJMA dos feriados de 2023, art. 1º, parágrafo único; Resolução-GP TJMA nº 131/2025";
constexpr const char* kBoaVistaActs = "Portaria TJRR/PR nº 2.011/2023; Portaria TRE-RR nº 432/2019, art. 2º";

// Written from each law, or from a court's calendar or a government's list of its holidays
// that names the day; the laws' numbers as their states and cities write them. Days that
// fall on a national holiday, and days no such source names, are left out: the help lists
// them.
const Rule kRules[] = {
    {"AC", false, 1, 20, 2016, "Dia do Católico", "Lei estadual 3.137/2016 (AC)", Move::ToFriday},
    {"AC", false, 1, 23, 2004, "Dia do Evangélico", "Lei estadual 1.538/2004 (AC)", Move::ToFriday},
    {"AC", false, 3, 8, 2001, "Dia Internacional da Mulher", "Lei estadual 1.411/2001 (AC)", Move::ToFriday},
    {"AC", false, 6, 15, 1964, "Aniversário do Estado do Acre", "Lei estadual 14/1964 (AC)"},
    {"AC", false, 9, 5, 1968, "Dia da Amazônia", "Lei estadual 243/1968 (AC)", Move::ToFriday},
    {"AC", false, 11, 17, 1965, "Assinatura do Tratado de Petrópolis", "Lei estadual 57/1965 (AC)",
     Move::ToFriday},
    {"AL", false, 11, 30, 2013, "Dia do Evangélico", "Lei estadual 7.530/2013 (AL)", Move::NearWeekend},
    {"AL", false, 6, 24, 1989, "São João", kAlagoasDecrees},
    {"AL", false, 6, 29, 1989, "São Pedro", kAlagoasDecrees},
    {"AL", false, 9, 16, 1989, "Emancipação Política de Alagoas", kAlagoasDecrees},
    {"AM", false, 9, 5, 1989, "Elevação do Amazonas à categoria de Província",
     "Calendário Judicial do TJAM (Portaria TJAM nº 4.178/2023)"},
    {"AM", false, 12, 8, 1989, "Nossa Senhora da Conceição, padroeira do Amazonas",
     "Calendário Judicial do TJAM (Portaria TJAM nº 4.012/2022)"},
    {"AP", false, 3, 19, 2002, "São José, padroeiro do Amapá", "Lei estadual 667/2002 (AP)"},
    {"AP", false, 5, 15, 2017, "Dia de Cabralzinho", "Lei estadual 2.213/2017 (AP)"},
    {"AP", false, 9, 13, 1992, "Criação do Território Federal do Amapá",
     "Constituição do Estado do Amapá, art. 355"},
    {"BA", false, 7, 2, 1989, "Independência da Bahia", "Constituição do Estado da Bahia"},
    {"CE", false, 3, 25, 2012, "Data Magna do Ceará",
     "Constituição do Estado do Ceará, art. 18 (emenda de 06/12/2011)"},
    {"DF", false, 11, 30, 1996, "Dia do Evangélico", "Lei distrital 963/1995"},
    {"ES", false, kFixedDate, 8, 2020, "Nossa Senhora da Penha", "Lei estadual 11.010/2019 (ES)"},
    {"GO", false, 7, 26, 2020, "Fundação da Cidade de Goiás", "Lei estadual 20.756/2020, art. 269 (GO)"},
    {"MA", false, 7, 28, 1965, "Adesão do Maranhão à Independência", "Lei estadual 2.457/1964 (MA)"},
    {"MS", false, 10, 11, 1979, "Criação do Estado de Mato Grosso do Sul", "Lei estadual 10/1979 (MS)"},
    {"PA", false, 8, 15, 1997, "Adesão do Pará à Independência", "Lei estadual 5.999/1996 (PA)"},
    {"PB", false, 8, 5, 2016, "Fundação do Estado da Paraíba", "Lei estadual 10.601/2015 (PB)"},
    {"PE", false, 3, 6, 2018, "Data Magna de Pernambuco", "Lei estadual 16.059/2017 (PE)"},
    {"PI", false, 10, 19, 1937, "Dia do Piauí", "Lei estadual 176/1937 (PI)"},
    {"RJ", false, 4, 23, 2008, "Dia de São Jorge", "Lei estadual 5.198/2008 (RJ)"},
    {"RN", false, 10, 3, 2007, "Mártires de Cunhaú e Uruaçu", "Lei estadual 8.913/2006 (RN)"},
    {"RO", false, 1, 4, 2010, "Instalação do Estado de Rondônia", "Lei estadual 2.291/2010 (RO)"},
    {"RO", false, 6, 18, 2002, "Dia do Evangélico", "Lei estadual 1.026/2001 (RO)"},
    {"RR", false, 10, 5, 1989, "Data Magna de Roraima", "Portaria TRE-RR nº 432/2019 (feriados de 2020)",
     Move::None, Basis::Practice},
    {"RS", false, 9, 20, 1995, "Revolução Farroupilha",
     "Constituição do Estado do Rio Grande do Sul; Decreto estadual 36.180/1995"},
    {"SE", false, 7, 8, 1989, "Emancipação Política de Sergipe", "Constituição do Estado de Sergipe"},
    {"SP", false, 7, 9, 1997, "Revolução Constitucionalista de 1932", "Lei estadual 9.497/1997 (SP)"},
    {"AL", true, 8, 27, 1989, "Nossa Senhora dos Prazeres, padroeira de Maceió", kMaceioDecree},
    {"AL", true, 12, 8, 1989, "Nossa Senhora da Conceição", kMaceioDecree},
    {"AM", true, 10, 24, 1989, "Elevação de Manaus à categoria de cidade",
     "Lei Orgânica do Município de Manaus, art. 437, II"},
    {"AP", true, 2, 4, 1989, "Aniversário de Macapá",
     "Portaria TRE-AP nº 285/2019 (feriado municipal de Macapá)"},
    {"BA", true, 6, 24, 1989, "São João", kSalvadorDecree},
    {"BA", true, 12, 8, 1989, "Nossa Senhora da Conceição da Praia", kSalvadorDecree},
    {"CE", true, 3, 19, 2004, "São José", "Lei municipal 8.796/2003 (Fortaleza)"},
    {"CE", true, kFixedDate, kCorpusChristi, 2004, "Corpus Christi", "Lei municipal 8.796/2003 (Fortaleza)"},
    {"CE", true, 8, 15, 2004, "Nossa Senhora da Assunção", "Lei municipal 8.796/2003 (Fortaleza)"},
    {"ES", true, 9, 8, 1967, "Nossa Senhora da Vitória", "Lei municipal 1.732/1967 (Vitória)"},
    {"GO", true, 10, 24, 1989, "Aniversário de Goiânia",
     "Portaria TRT18 GP/DG nº 3.222/2024 (feriado municipal de Goiânia)"},
    {"MA", true, 6, 29, 1989, "São Pedro", kSaoLuisActs, Move::None, Basis::Practice},
    {"MA", true, 9, 8, 1989, "Aniversário de São Luís", kSaoLuisActs, Move::None, Basis::Practice},
    {"MA", true, 12, 8, 1996, "Nossa Senhora da Conceição", "Lei municipal 3.432/1996 (São Luís)"},
    {"MG", true, kFixedDate, kCorpusChristi, 2004, "Corpus Christi",
     "Resolução TJMG nº 458/2004; Portaria-Conjunta TJMG nº 234/2012 (feriado municipal de Belo Horizonte)"},
    {"MG", true, 8, 15, 1967, "Assunção de Nossa Senhora", "Lei municipal 1.327/1967 (Belo Horizonte)"},
    {"MG", true, 12, 8, 1989, "Imaculada Conceição",
     "Edital de feriados da Prefeitura de Belo Horizonte (DOM de 21/11/2002)"},
    {"MS", true, 6, 13, 1989, "Santo Antônio, padroeiro de Campo Grande", kCampoGrandeAct},
    {"MS", true, 8, 26, 1989, "Aniversário de Campo Grande", kCampoGrandeAct},
    {"MT", true, 4, 8, 1989, "Fundação de Cuiabá", kCuiabaDecree},
    {"MT", true, 12, 8, 1989, "Nossa Senhora da Conceição", kCuiabaDecree},
    {"PB", true, 6, 24, 1999, "São João", "Lei municipal 8.805/1999 (João Pessoa)"},
    {"PB", true, 12, 8, 1999, "Nossa Senhora da Conceição", "Lei municipal 8.805/1999 (João Pessoa)"},
    {"PE", true, 6, 24, 1967, "São João", "Lei municipal 9.777/1967 (Recife)"},
    {"PE", true, 7, 16, 1967, "Nossa Senhora do Carmo", "Lei municipal 9.777/1967 (Recife)"},
    {"PE", true, 12, 8, 1967, "Nossa Senhora da Conceição", "Lei municipal 9.777/1967 (Recife)"},
    {"PI", true, 8, 16, 1989, "Aniversário de Teresina",
     "TJPI sem expediente no aniversário da cidade em 2021 e em 2022, como o noticiaram", Move::None,
     Basis::Practice},
    {"PI", true, 12, 8, 1999, "Nossa Senhora da Conceição", "Lei municipal 2.847/1999 (Teresina)"},
    {"PR", true, 9, 8, 1967, "Nossa Senhora da Luz dos Pinhais", "Lei municipal 3.015/1967 (Curitiba)"},
    {"RJ", true, 1, 20, 1988, "São Sebastião", "Lei municipal 1.271/1988 (Rio de Janeiro)"},
    {"RO", true, 1, 24, 1980, "Instalação do município de Porto Velho",
     "Lei municipal 190/1980 (Porto Velho)"},
    {"RO", true, 5, 24, 1989, "Nossa Senhora Auxiliadora, padroeira de Porto Velho",
     "Calendário do TJRO de 2016 (feriado municipal de Porto Velho)"},
    {"RO", true, 10, 2, 1989, "Criação do município de Porto Velho", "Ato TJRO nº 1.976/2024", Move::None,
     Basis::Practice},
    {"RR", true, 7, 9, 1989, "Aniversário de Boa Vista", kBoaVistaActs, Move::None, Basis::Practice},
    {"SC", true, 3, 23, 1990, "Aniversário de Florianópolis", kFlorianopolisLaw},
    {"SC", true, kFixedDate, kCorpusChristi, 1990, "Corpus Christi", kFlorianopolisLaw},
    {"RS", true, 2, 2, 1978, "Nossa Senhora dos Navegantes",
     "Lei municipal 13.591/2023 (Porto Alegre); Ato TJRS nº 06/2021 (feriados de 2022)"},
    {"RS", true, kFixedDate, kCorpusChristi, 1978, "Corpus Christi",
     "Lei municipal 4.453/1978 (Porto Alegre); Ato TJRS nº 06/2021 (feriados de 2022)"},
    {"SP", true, 1, 25, 2007, "Aniversário da Cidade de São Paulo", "Lei municipal 14.485/2007 (São Paulo)"},
    {"SP", true, kFixedDate, kCorpusChristi, 2007, "Corpus Christi", "Lei municipal 14.485/2007 (São Paulo)"},
    {"TO", true, 5, 20, 1990, "Aniversário de Palmas",
     "aviso da Corregedoria-Geral da Justiça do TJTO de 2024; Portaria TJTO nº 3.383/2024 (feriados de 2025)",
     Move::None, Basis::Practice},
    {"AC", true, 12, 28, 1989, "Aniversário de Rio Branco",
     "Portaria TJAC nº 4.387/2023 (feriado municipal de Rio Branco)"},
    {"SE", true, 3, 17, 1989, "Mudança da Capital, aniversário de Aracaju",
     "Resolução Administrativa TRT20 nº 55/2021 (feriado municipal de Aracaju)"},
};

struct StateInfo {
    const char* code;
    const char* capital;
};

// In the order of the J.TR segments of the state courts (8.01 TJAC ... 8.27 TJTO).
constexpr std::array<StateInfo, 27> kStates = {{
    {"AC", "Rio Branco"},     {"AL", "Maceió"},      {"AP", "Macapá"},         {"AM", "Manaus"},
    {"BA", "Salvador"},       {"CE", "Fortaleza"},   {"DF", "Brasília"},       {"ES", "Vitória"},
    {"GO", "Goiânia"},        {"MA", "São Luís"},    {"MT", "Cuiabá"},         {"MS", "Campo Grande"},
    {"MG", "Belo Horizonte"}, {"PA", "Belém"},       {"PB", "João Pessoa"},    {"PR", "Curitiba"},
    {"PE", "Recife"},         {"PI", "Teresina"},    {"RJ", "Rio de Janeiro"}, {"RN", "Natal"},
    {"RS", "Porto Alegre"},   {"RO", "Porto Velho"}, {"RR", "Boa Vista"},      {"SC", "Florianópolis"},
    {"SE", "Aracaju"},        {"SP", "São Paulo"},   {"TO", "Palmas"},
}};

// The states of each federal and labour region, the seat first.
const QHash<QString, QStringList>& regions() {
    static const QHash<QString, QStringList> byCourt = {
        {"TRF1", {"DF", "AC", "AM", "AP", "BA", "GO", "MA", "MT", "PA", "PI", "RO", "RR", "TO"}},
        {"TRF2", {"RJ", "ES"}},
        {"TRF3", {"SP", "MS"}},
        {"TRF4", {"RS", "PR", "SC"}},
        {"TRF5", {"PE", "AL", "CE", "PB", "RN", "SE"}},
        {"TRF6", {"MG"}},
        {"TRT1", {"RJ"}},
        {"TRT2", {"SP"}},
        {"TRT3", {"MG"}},
        {"TRT4", {"RS"}},
        {"TRT5", {"BA"}},
        {"TRT6", {"PE"}},
        {"TRT7", {"CE"}},
        {"TRT8", {"PA", "AP"}},
        {"TRT9", {"PR"}},
        {"TRT10", {"DF", "TO"}},
        {"TRT11", {"AM", "RR"}},
        {"TRT12", {"SC"}},
        {"TRT13", {"PB"}},
        {"TRT14", {"RO", "AC"}},
        {"TRT15", {"SP"}},
        {"TRT16", {"MA"}},
        {"TRT17", {"ES"}},
        {"TRT18", {"GO"}},
        {"TRT19", {"AL"}},
        {"TRT20", {"SE"}},
        {"TRT21", {"RN"}},
        {"TRT22", {"PI"}},
        {"TRT23", {"MT"}},
        {"TRT24", {"MS"}},
    };
    return byCourt;
}

QDate dateOf(const Rule& rule, int year) {
    if (rule.month == kFixedDate)
        return CourtHolidays::easterSunday(year).addDays(rule.day);
    return QDate(year, rule.month, rule.day);
}

// The dates of a year on which a state's courts have no service by the national law or by
// the state's own days that stay where they fall.
QSet<QDate> closedDates(const QString& state, int year) {
    QSet<QDate> closed;
    for (const CourtDay& day : CourtHolidays::computedDays(year, false))
        closed.insert(day.date);
    for (const Rule& rule : kRules)
        if (!rule.capital && state == QLatin1String(rule.state) && rule.move == Move::None &&
            year >= rule.fromYear)
            closed.insert(dateOf(rule, year));
    return closed;
}

QDate movedDate(const Rule& rule, QDate date, const QString& state) {
    const int weekday = date.dayOfWeek();
    switch (rule.move) {
    case Move::None:
        break;
    case Move::ToFriday: {
        if (date.year() < 2010 || weekday > Qt::Thursday)
            break;
        QSet<QDate> closed = closedDates(state, date.year());
        for (const Rule& other : kRules)
            if (&other != &rule && !other.capital && state == QLatin1String(other.state) &&
                date.year() >= other.fromYear)
                closed.insert(dateOf(other, date.year()));
        const QDate friday = date.addDays(Qt::Friday - weekday);
        return closed.contains(friday) ? friday.addDays(-1) : friday;
    }
    case Move::NearWeekend:
        if (weekday == Qt::Tuesday)
            return date.addDays(-1);
        if (weekday == Qt::Thursday)
            return date.addDays(1);
        break;
    }
    return date;
}

// The law, or the acts a day kept by practice was read in, after the mark that says so.
QString sourceOf(const Rule& rule) {
    const QString source = QString::fromUtf8(rule.source);
    if (rule.basis == Basis::Practice)
        return QStringLiteral("%1: %2").arg(QString::fromUtf8(CourtOrganisation::kPracticeMark), source);
    return source;
}

QList<CourtDay> daysOf(const QString& state, bool capital, int year) {
    QList<CourtDay> days;
    for (const Rule& rule : kRules) {
        if (rule.capital != capital || state != QLatin1String(rule.state) || year < rule.fromYear)
            continue;
        QString reason = QString::fromUtf8(rule.reason);
        const QDate date = dateOf(rule, year);
        const QDate kept = movedDate(rule, date, state);
        QString source = sourceOf(rule);
        if (kept != date)
            source +=
                rule.move == Move::ToFriday ? QStringLiteral("; Lei estadual 2.126/2009 (AC)") : QString();
        if (kept != date)
            reason += QStringLiteral(", de %1").arg(date.toString(u"dd/MM"));
        const auto origin =
            rule.basis == Basis::Practice ? CourtDay::Origin::Practice : CourtDay::Origin::Law;
        days.append({kept, CourtDay::Kind::NoService, reason, source, {}, origin});
    }
    return days;
}

QString weekdayAfterEaster(int days) {
    static const QStringList names = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                      "quinta-feira", "sexta-feira",   "sábado"};
    return names.at(((days % 7) + 7) % 7);
}

QString whenText(const Rule& rule) {
    static const QStringList months = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    if (rule.month == kFixedDate)
        return QStringLiteral("%1, %2 dias depois do Domingo de Páscoa")
            .arg(weekdayAfterEaster(rule.day))
            .arg(rule.day);
    QString text =
        QStringLiteral("%1 de %2")
            .arg(rule.day == 1 ? QStringLiteral("1º") : QString::number(rule.day), months.at(rule.month - 1));
    if (rule.move == Move::ToFriday)
        text += QStringLiteral(" (de segunda a quinta-feira, passa à sexta-feira: Lei estadual 2.126/2009)");
    else if (rule.move == Move::NearWeekend)
        text += QStringLiteral(" (na terça-feira, passa à segunda; na quinta-feira, à sexta)");
    if (rule.fromYear > 1990)
        text += QStringLiteral(", desde %1").arg(rule.fromYear);
    return text;
}

} // namespace

const QStringList& states() {
    static const QStringList codes = [] {
        QStringList list;
        for (const StateInfo& info : kStates)
            list << QString::fromLatin1(info.code);
        list.sort();
        return list;
    }();
    return codes;
}

QString capitalOf(const QString& state) {
    for (const StateInfo& info : kStates)
        if (state == QLatin1String(info.code))
            return QString::fromUtf8(info.capital);
    return {};
}

QString stateOfCapital(const QString& city) {
    const QString folded = foldedForComparison(city);
    for (const StateInfo& info : kStates)
        if (folded == foldedForComparison(QString::fromUtf8(info.capital)))
            return QString::fromLatin1(info.code);
    return {};
}

QStringList statesOf(const CourtList::Court& court) {
    const auto region = regions().constFind(court.acronym);
    if (region != regions().cend())
        return *region;
    const QStringList parts = court.segment.split(u'.');
    const int branch = court.branch;
    if (parts.size() != 2 || (branch != 6 && branch != 8 && branch != 9))
        return {};
    const int index = parts.at(1).toInt();
    if (index < 1 || index > int(kStates.size()))
        return {};
    return {QString::fromLatin1(kStates.at(index - 1).code)};
}

namespace {

// "Santos/SP", "Santos - SP", "Santos (SP)": the name and the state written after it.
std::pair<QString, QString> splitComarca(const QString& comarca) {
    const QString text = comarca.simplified();
    static const QRegularExpression withState(
        QStringLiteral("^(.*\\S)\\s*(?:/|-|\\()\\s*([A-Za-z]{2})\\)?$"));
    const QRegularExpressionMatch match = withState.match(text);
    if (match.hasMatch() && states().contains(match.captured(2).toUpper()))
        return {match.captured(1).trimmed(), match.captured(2).toUpper()};
    return {text, {}};
}

} // namespace

QString comarcaName(const QString& comarca) {
    return splitComarca(comarca).first;
}

Place placeOf(const CourtList::Court& court, const QString& comarca) {
    const QStringList courtStates = statesOf(court);
    if (courtStates.isEmpty())
        return {};
    const auto [name, written] = splitComarca(comarca);
    const QString folded = foldedForComparison(name);
    Place place;
    if (!written.isEmpty() && courtStates.contains(written))
        place.state = written;
    else if (const QString ofCapital = stateOfCapital(name); courtStates.contains(ofCapital))
        place.state = ofCapital;
    else if (courtStates.size() == 1)
        place.state = courtStates.front();
    if (place.state.isEmpty() || name.isEmpty())
        return place;
    if (folded == u"capital" || folded == foldedForComparison(capitalOf(place.state)))
        place.capital = capitalOf(place.state);
    return place;
}

QList<CourtDay> stateDays(const QString& state, int year) {
    return daysOf(state, false, year);
}

QList<CourtDay> capitalDays(const QString& state, int year) {
    return daysOf(state, true, year);
}

QList<CourtDay> placeDays(const Place& place, bool unionCourt, int year) {
    if (place.state.isEmpty() || (unionCourt && place.state == u"DF"))
        return {};
    QList<CourtDay> days = stateDays(place.state, year);
    if (!place.capital.isEmpty())
        days += capitalDays(place.state, year);
    return days;
}

QList<CourtDay> listedDays(const CourtList::Court& court, int year) {
    const QStringList courtStates = statesOf(court);
    const bool several = courtStates.size() > 1;
    QList<CourtDay> days;
    for (const QString& state : courtStates) {
        if (court.ofTheUnion() && state == u"DF")
            continue;
        for (CourtDay day : stateDays(state, year)) {
            day.comarca = several ? QStringLiteral("estado de %1").arg(state) : QString();
            days.append(day);
        }
        for (CourtDay day : capitalDays(state, year)) {
            day.comarca = several ? QStringLiteral("%1/%2").arg(capitalOf(state), state) : capitalOf(state);
            days.append(day);
        }
    }
    return days;
}

namespace {

// Where the origin code OOOO of a unified case number places a case (Resolução CNJ nº 65/2008):
// in a state court the comarca, in a federal court the seção or subseção judiciária, in a labour
// court the vara; 0000 is the court itself, at its seat. A federal code joins the seção's number of
// the old numbering to its subseção's, 00 the capital (2009.61.00 became 6100); the TRF5's 8000 to
// 8500 were not read with the varas of their capitals, so they place nothing. Only codes read in
// case numbers of known places, or in a court's own list; the cities of a court of several states
// carry their state ("Goiânia/GO").
struct Origin {
    const char* court;
    const char* first;
    const char* last;
    const char* comarca;
};

constexpr Origin kOrigins[] = {
    // Case numbers of the comarcas' own varas.
    {"TJMG", "0024", "0024", "Belo Horizonte"},
    {"TJRJ", "0001", "0001", "Rio de Janeiro"},
    {"TJSP", "0114", "0114", "Campinas"},
    // Case numbers of the seções' varas in the capitals, and of the subseção of Santos.
    {"TRF1", "0000", "0000", "Brasília/DF"},
    {"TRF1", "3000", "3000", "Rio Branco/AC"},
    {"TRF1", "3100", "3100", "Macapá/AP"},
    {"TRF1", "3200", "3200", "Manaus/AM"},
    {"TRF1", "3300", "3300", "Salvador/BA"},
    {"TRF1", "3400", "3400", "Brasília/DF"},
    {"TRF1", "3500", "3500", "Goiânia/GO"},
    {"TRF1", "3600", "3600", "Cuiabá/MT"},
    {"TRF1", "3700", "3700", "São Luís/MA"},
    {"TRF1", "3900", "3900", "Belém/PA"},
    {"TRF1", "4100", "4100", "Porto Velho/RO"},
    {"TRF1", "4300", "4300", "Palmas/TO"},
    {"TRF2", "0000", "0000", "Rio de Janeiro/RJ"},
    {"TRF2", "5101", "5101", "Rio de Janeiro/RJ"},
    {"TRF2", "5001", "5001", "Vitória/ES"},
    {"TRF3", "0000", "0000", "São Paulo/SP"},
    {"TRF3", "6100", "6100", "São Paulo/SP"},
    {"TRF3", "6000", "6000", "Campo Grande/MS"},
    {"TRF3", "6104", "6104", "Santos/SP"},
    {"TRF4", "0000", "0000", "Porto Alegre/RS"},
    {"TRF4", "7000", "7000", "Curitiba/PR"},
    {"TRF4", "7100", "7100", "Porto Alegre/RS"},
    {"TRF4", "7200", "7200", "Florianópolis/SC"},
    {"TRF5", "0000", "0000", "Recife/PE"},
    {"TRF6", "0000", "0000", "Belo Horizonte/MG"},
    {"TRF6", "3800", "3800", "Belo Horizonte/MG"},
    // The labour courts at their seats; the varas of Rio de Janeiro (the 82 of the capital) and of
    // São Paulo (the 90 of the Fórum Ruy Barbosa); the TRT15's by its list of varas.
    {"TRT1", "0000", "0082", "Rio de Janeiro/RJ"},
    {"TRT2", "0000", "0090", "São Paulo/SP"},
    {"TRT3", "0000", "0000", "Belo Horizonte/MG"},
    {"TRT4", "0000", "0000", "Porto Alegre/RS"},
    {"TRT5", "0000", "0000", "Salvador/BA"},
    {"TRT6", "0000", "0000", "Recife/PE"},
    {"TRT7", "0000", "0000", "Fortaleza/CE"},
    {"TRT8", "0000", "0000", "Belém/PA"},
    {"TRT9", "0000", "0000", "Curitiba/PR"},
    {"TRT10", "0000", "0000", "Brasília/DF"},
    {"TRT11", "0000", "0000", "Manaus/AM"},
    {"TRT12", "0000", "0000", "Florianópolis/SC"},
    {"TRT13", "0000", "0000", "João Pessoa/PB"},
    {"TRT14", "0000", "0000", "Porto Velho/RO"},
    {"TRT15", "0000", "0001", "Campinas/SP"},
    {"TRT15", "0032", "0032", "Campinas/SP"},
    {"TRT15", "0043", "0043", "Campinas/SP"},
    {"TRT15", "0053", "0053", "Campinas/SP"},
    {"TRT15", "0092", "0095", "Campinas/SP"},
    {"TRT15", "0114", "0114", "Campinas/SP"},
    {"TRT15", "0129", "0131", "Campinas/SP"},
    {"TRT15", "0002", "0002", "Jundiaí/SP"},
    {"TRT15", "0021", "0021", "Jundiaí/SP"},
    {"TRT15", "0096", "0097", "Jundiaí/SP"},
    {"TRT15", "0188", "0188", "Jundiaí/SP"},
    {"TRT15", "0003", "0003", "Sorocaba/SP"},
    {"TRT15", "0016", "0016", "Sorocaba/SP"},
    {"TRT15", "0109", "0109", "Sorocaba/SP"},
    {"TRT15", "0135", "0135", "Sorocaba/SP"},
    {"TRT15", "0004", "0004", "Ribeirão Preto/SP"},
    {"TRT15", "0042", "0042", "Ribeirão Preto/SP"},
    {"TRT15", "0066", "0067", "Ribeirão Preto/SP"},
    {"TRT15", "0113", "0113", "Ribeirão Preto/SP"},
    {"TRT15", "0153", "0153", "Ribeirão Preto/SP"},
    {"TRT15", "0005", "0005", "Bauru/SP"},
    {"TRT15", "0089", "0091", "Bauru/SP"},
    {"TRT15", "0012", "0012", "Piracicaba/SP"},
    {"TRT15", "0051", "0051", "Piracicaba/SP"},
    {"TRT15", "0137", "0137", "Piracicaba/SP"},
    {"TRT15", "0013", "0013", "São José dos Campos/SP"},
    {"TRT15", "0045", "0045", "São José dos Campos/SP"},
    {"TRT15", "0083", "0084", "São José dos Campos/SP"},
    {"TRT15", "0132", "0132", "São José dos Campos/SP"},
    {"TRT15", "0017", "0017", "São José do Rio Preto/SP"},
    {"TRT15", "0044", "0044", "São José do Rio Preto/SP"},
    {"TRT15", "0082", "0082", "São José do Rio Preto/SP"},
    {"TRT15", "0133", "0133", "São José do Rio Preto/SP"},
    {"TRT15", "0007", "0007", "Americana/SP"},
    {"TRT15", "0099", "0099", "Americana/SP"},
    {"TRT15", "0019", "0019", "Araçatuba/SP"},
    {"TRT15", "0061", "0061", "Araçatuba/SP"},
    {"TRT15", "0103", "0103", "Araçatuba/SP"},
    {"TRT15", "0006", "0006", "Araraquara/SP"},
    {"TRT15", "0079", "0079", "Araraquara/SP"},
    {"TRT15", "0151", "0151", "Araraquara/SP"},
    {"TRT15", "0015", "0015", "Franca/SP"},
    {"TRT15", "0076", "0076", "Franca/SP"},
    {"TRT15", "0014", "0014", "Limeira/SP"},
    {"TRT15", "0128", "0128", "Limeira/SP"},
    {"TRT15", "0033", "0033", "Marília/SP"},
    {"TRT15", "0101", "0101", "Marília/SP"},
    {"TRT15", "0026", "0026", "Presidente Prudente/SP"},
    {"TRT15", "0115", "0115", "Presidente Prudente/SP"},
    {"TRT15", "0008", "0008", "São Carlos/SP"},
    {"TRT15", "0106", "0106", "São Carlos/SP"},
    {"TRT15", "0009", "0009", "Taubaté/SP"},
    {"TRT15", "0102", "0102", "Taubaté/SP"},
    {"TRT15", "0023", "0023", "Jacareí/SP"},
    {"TRT15", "0138", "0138", "Jacareí/SP"},
    {"TRT16", "0000", "0000", "São Luís/MA"},
    {"TRT17", "0000", "0000", "Vitória/ES"},
    {"TRT18", "0000", "0000", "Goiânia/GO"},
    {"TRT19", "0000", "0000", "Maceió/AL"},
    {"TRT20", "0000", "0000", "Aracaju/SE"},
    {"TRT21", "0000", "0000", "Natal/RN"},
    {"TRT22", "0000", "0000", "Teresina/PI"},
    {"TRT23", "0000", "0000", "Cuiabá/MT"},
    {"TRT24", "0000", "0000", "Campo Grande/MS"},
};

bool sameCourt(const QString& court, const char* acronym) {
    return court.compare(QLatin1String(acronym), Qt::CaseInsensitive) == 0;
}

} // namespace

QString comarcaOfOrigin(const QString& court, const QString& origin) {
    if (origin.size() != 4)
        return {};
    for (const Origin& known : kOrigins)
        if (sameCourt(court, known.court) && origin >= QLatin1String(known.first) &&
            origin <= QLatin1String(known.last))
            return QString::fromUtf8(known.comarca);
    return {};
}

QStringList citiesOf(const CourtList::Court& court) {
    const QStringList courtStates = statesOf(court);
    QStringList cities;
    QStringList folded;
    auto add = [&](const QString& city) {
        if (!folded.contains(foldedForComparison(city))) {
            cities << city;
            folded << foldedForComparison(city);
        }
    };
    for (const QString& state : courtStates)
        add(courtStates.size() > 1 ? QStringLiteral("%1/%2").arg(capitalOf(state), state) : capitalOf(state));
    for (const Origin& known : kOrigins) {
        if (!sameCourt(court.acronym, known.court))
            continue;
        const QString city = QString::fromUtf8(known.comarca);
        add(courtStates.size() > 1 ? city : comarcaName(city));
    }
    return cities;
}

QList<Listed> table() {
    QList<Listed> listed;
    for (const Rule& rule : kRules)
        listed.append({QString::fromLatin1(rule.state),
                       rule.capital ? capitalOf(QString::fromLatin1(rule.state)) : QString(), whenText(rule),
                       QString::fromUtf8(rule.reason), sourceOf(rule)});
    return listed;
}

} // namespace LocalHolidays
