#include "localholidays.h"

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

struct Rule {
    const char* state;
    bool capital;
    int month; // kFixedDate with an Easter offset
    int day;   // or the days from Easter Sunday
    int fromYear;
    const char* reason;
    const char* source;
    Move move = Move::None;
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
    {"AP", false, 9, 13, 1989, "Criação do Território Federal do Amapá",
     "Decreto-Lei 5.812/1943, como o cita a Portaria TRE-AP nº 285/2019"},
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
    {"RR", false, 10, 5, 1989, "Data Magna de Roraima", "Portaria TRE-RR nº 432/2019"},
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
    {"CE", true, 8, 15, 2004, "Nossa Senhora da Assunção", "Lei municipal 8.796/2003 (Fortaleza)"},
    {"ES", true, 9, 8, 1967, "Nossa Senhora da Vitória", "Lei municipal 1.732/1967 (Vitória)"},
    {"GO", true, 10, 24, 1989, "Aniversário de Goiânia",
     "Portaria TRT18 GP/DG nº 3.222/2024 (feriado municipal de Goiânia)"},
    {"MA", true, 12, 8, 1996, "Nossa Senhora da Conceição", "Lei municipal 3.432/1996 (São Luís)"},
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
    {"PI", true, 12, 8, 1999, "Nossa Senhora da Conceição", "Lei municipal 2.847/1999 (Teresina)"},
    {"PR", true, 9, 8, 1967, "Nossa Senhora da Luz dos Pinhais", "Lei municipal 3.015/1967 (Curitiba)"},
    {"RJ", true, 1, 20, 1988, "São Sebastião", "Lei municipal 1.271/1988 (Rio de Janeiro)"},
    {"RO", true, 1, 24, 1980, "Instalação do município de Porto Velho",
     "Lei municipal 190/1980 (Porto Velho)"},
    {"RO", true, 5, 24, 1989, "Nossa Senhora Auxiliadora, padroeira de Porto Velho",
     "Calendário do TJRO de 2016 (feriado municipal de Porto Velho)"},
    {"RS", true, 2, 2, 1978, "Nossa Senhora dos Navegantes", "Lei municipal 4.453/1978 (Porto Alegre)"},
    {"SP", true, 1, 25, 2007, "Aniversário da Cidade de São Paulo", "Lei municipal 14.485/2007 (São Paulo)"},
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

QList<CourtDay> daysOf(const QString& state, bool capital, int year) {
    QList<CourtDay> days;
    for (const Rule& rule : kRules) {
        if (rule.capital != capital || state != QLatin1String(rule.state) || year < rule.fromYear)
            continue;
        QString reason = QString::fromUtf8(rule.reason);
        const QDate date = dateOf(rule, year);
        const QDate kept = movedDate(rule, date, state);
        QString source = QString::fromUtf8(rule.source);
        if (kept != date)
            source +=
                rule.move == Move::ToFriday ? QStringLiteral("; Lei estadual 2.126/2009 (AC)") : QString();
        if (kept != date)
            reason += QStringLiteral(", de %1").arg(date.toString(u"dd/MM"));
        days.append({kept, CourtDay::Kind::NoService, reason, source, {}, CourtDay::Origin::Law});
    }
    return days;
}

QString whenText(const Rule& rule) {
    static const QStringList months = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    if (rule.month == kFixedDate)
        return QStringLiteral("segunda-feira, %1 dias depois do Domingo de Páscoa").arg(rule.day);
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

QString comarcaOfOrigin(const QString& court, const QString& origin) {
    struct Origin {
        const char* court;
        const char* code;
        const char* comarca;
    };
    // Only the codes read in case numbers of known comarcas.
    static const Origin kOrigins[] = {
        {"TJMG", "0024", "Belo Horizonte"},
        {"TJRJ", "0001", "Rio de Janeiro"},
        {"TJSP", "0114", "Campinas"},
    };
    for (const Origin& known : kOrigins)
        if (court.compare(QLatin1String(known.court), Qt::CaseInsensitive) == 0 &&
            origin == QLatin1String(known.code))
            return QString::fromUtf8(known.comarca);
    return {};
}

QList<Listed> table() {
    QList<Listed> listed;
    for (const Rule& rule : kRules)
        listed.append({QString::fromLatin1(rule.state),
                       rule.capital ? capitalOf(QString::fromLatin1(rule.state)) : QString(), whenText(rule),
                       QString::fromUtf8(rule.reason), QString::fromUtf8(rule.source)});
    return listed;
}

} // namespace LocalHolidays
