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
// The hour changes from year to year (12h, 13h, 14h), the morning stays closed.
constexpr const char* kAshAfternoon = "Quarta-feira de Cinzas, expediente só à tarde";
constexpr const char* kHolyWed = "Quarta-feira Santa";
constexpr const char* kHolyWedMorning = "Quarta-feira Santa, expediente só pela manhã";
constexpr const char* kHolyThu = "Quinta-feira Santa";
constexpr const char* kCourses = "Criação dos cursos jurídicos";
constexpr const char* kAllSaints = "Dia de Todos os Santos";
constexpr const char* kJustice = "Dia da Justiça";
constexpr const char* kCorpus = "Corpus Christi";
constexpr const char* kJune = "Festejos juninos";
constexpr const char* kJuneRecess = "Recesso junino";
constexpr const char* kJudiciaryAM = "Instalação do Poder Judiciário do Amazonas";

constexpr const char* kTJDFT = "Lei 11.697/2008, art. 60";
constexpr const char* kTJGO = "Lei estadual 21.268/2022 (GO), art. 91";
constexpr const char* kTJGOAsh = "Lei estadual 21.268/2022 (GO), art. 91, III";
constexpr const char* kTJGORules =
    "Regimento Interno do TJGO, art. 155 (redação anterior à Resolução TJGO nº 170/2021)";
constexpr const char* kTJMG =
    "Lei Complementar estadual 59/2001 (MG), art. 313, § 5º, II; Resolução TJMG nº 458/2004";
constexpr const char* kTJMGHolyWeek =
    "TJMG, Semana Santa de 2012, de 2013 e de 2022 (quarta a sexta-feira), nos "
    "levantamentos dos tribunais publicados pela Migalhas e pelo Conjur";
constexpr const char* kTJRJ8Dec = "Lei estadual 6.956/2015 (RJ), art. 66, I";
constexpr const char* kTJRJAsh = "Lei estadual 6.956/2015 (RJ), art. 66, III";
constexpr const char* kTJRJHolyThu = "Lei estadual 6.956/2015 (RJ), art. 66, IV";
constexpr const char* kTJMA = "Lei Complementar estadual 14/1991 (MA), art. 5º-A, § 1º";
constexpr const char* kTJMAAsh =
    "resolução do TJMA dos feriados de 2023, art. 4º; Resolução GP TJMA nº 63/2013 (feriados de 2014)";
constexpr const char* kTJMAActs =
    "Resolução GP TJMA nº 63/2013 (feriados de 2014); resolução do TJMA dos "
    "feriados de 2023, art. 3º; Resolução-GP TJMA nº 98/2023 (feriados de 2024)";
constexpr const char* kTJRR =
    "Portaria TJRR/PR nº 2.011/2023; Lei Complementar estadual 2/1993 (RR), art. 127, "
    "do código anterior (redação da Lei Complementar 99/2006)";
constexpr const char* kTJBA = "Decreto Judiciário TJBA nº 31/2023; Decreto Judiciário TJBA nº 1.050/2025";
constexpr const char* kTJBA2023 = "Decreto Judiciário TJBA nº 31/2023";
constexpr const char* kTJPE = "Lei Complementar estadual 100/2007 (PE), art. 94";
constexpr const char* kTJPEAct = "Ato TJPE nº 1.352/2019";
constexpr const char* kTJPE8Dec = "Decreto-Lei 8.292/1945, art. 1º, como o cita o Ato TJPE nº 1.352/2019";
constexpr const char* kTJRO =
    "Lei Complementar estadual 94/1993 (RO), Código de Organização e Divisão Judiciária, art. 61, § 2º";
constexpr const char* kTJROAsh =
    "Portaria TJRO nº 32/2016; portaria dos feriados de 2019 do TJRO; calendário do TJRO de 2020";
constexpr const char* kTJROCorpus = "calendários do TJRO de 2005 e de 2016";
constexpr const char* kTJCE =
    "Portaria TJCE nº 1.700/2010, pela Lei estadual 12.342/1994 (CE), o código então "
    "vigente";
constexpr const char* kTJSC = "Decreto-Lei 8.292/1945, art. 1º; Resolução GP TJSC nº 1/1985";
constexpr const char* kTJPI = "Resolução TJPI nº 47/2016";
constexpr const char* kTJPIAsh = "Provimento TJPI nº 36/2021, art. 1º, III";
// Where these courts' codes were found without the day's article, or not found, the day comes
// from the court's acts and notices, or from the surveys of every court published for Carnival
// and Holy Week.
constexpr const char* kTJAC = "Lei Complementar estadual 221/2010 (AC), art. 37, § 1º, II";
constexpr const char* kTJAC8Dec = "Lei Complementar estadual 221/2010 (AC), art. 37";
constexpr const char* kTJACHolyThu = "Portaria Conjunta TJAC nº 32/2022; levantamentos dos tribunais da "
                                     "Semana Santa de 2012 (Migalhas) e de 2013 (Conjur)";
constexpr const char* kTJALHolyWeek = "avisos do TJAL de 2015, 2019 e 2025 (Semana Santa pelo Código de "
                                      "Organização Judiciária, Lei estadual 6.564/2005)";
constexpr const char* kTJALJune =
    "recesso junino do art. 37 da Lei estadual 6.564/2005 (AL) nos avisos do TJAL "
    "de 2016, 2024 e 2025";
constexpr const char* kTJALCourses = "avisos do TJAL de 2017, 2021 e 2025 (feriado pelo Código de "
                                     "Organização Judiciária, Lei estadual 6.564/2005)";
constexpr const char* kTJAL8Dec = "aviso do TJAL de 2022; ato do TJAL dos feriados de 2026 (feriado pelo "
                                  "Código de Organização Judiciária, Lei estadual 6.564/2005)";
constexpr const char* kAshSurveys = "levantamentos dos tribunais do Carnaval de 2012 e de 2020 (Migalhas)";
constexpr const char* kTJAM = "Calendário Judicial do TJAM de 2022 (Portaria TJAM nº 1.981/2021) e de 2024 "
                              "(Portaria TJAM nº 4.178/2023)";
constexpr const char* kTJAMHolyThu = "Calendário Judicial do TJAM de 2022 (Portaria TJAM nº 1.981/2021); "
                                     "levantamentos dos tribunais da Semana Santa de 2012 (Migalhas) e de "
                                     "2013 (Conjur)";
constexpr const char* kTJAMCourses = "Calendário Judicial do TJAM de 2022, 2023 e 2024 (Portarias TJAM nº "
                                     "1.981/2021, nº 4.012/2022 e nº 4.178/2023)";
constexpr const char* kTJAPHolyWeek =
    "Regimento Interno do TJAP (Resolução TJAP nº 006/2003), art. 88, parágrafo único, II";
constexpr const char* kTJAPAsh =
    "Regimento Interno do TJAP (Resolução TJAP nº 006/2003), art. 88, parágrafo único, III";
constexpr const char* kTJES = "Lei Complementar estadual 234/2002 (ES)";
constexpr const char* kTJMTAsh = "Portarias TJMT nº 1.207/2011, nº 566/2013, nº 751/2016 e nº 1.555/2019 "
                                 "(calendários de 2012, 2014, 2017 e 2020)";
constexpr const char* kTJMT8Dec =
    "Decreto-Lei 8.292/1945, art. 1º, como o citam as Portarias TJMT nº 751/2016 e nº 714/2020";
constexpr const char* kTJPAHolyThu =
    "levantamentos dos tribunais da Semana Santa de 2013 (Conjur) e de 2022 (Migalhas)";
constexpr const char* kTJPBAsh = "Ato da Presidência TJPB nº 10/2014; levantamentos dos tribunais do "
                                 "Carnaval de 2012 e de 2020 (Migalhas)";
constexpr const char* kTJPBHolyWed = "levantamentos dos tribunais da Semana Santa de 2012 (Migalhas) e de "
                                     "2013 (Conjur); avisos do TJPB de 2022 e de 2023, como o noticiaram";
constexpr const char* kTJPBHolyThu = "levantamentos dos tribunais da Semana Santa de 2012 (Migalhas) e de "
                                     "2013 (Conjur); aviso do TJPB de 2023, como o noticiaram";
constexpr const char* kTJRN = "Portarias Conjuntas TJRN nº 21/2015, nº 12/2016, nº 18/2016 e nº 60/2021; "
                              "Lei Complementar estadual 165/1999 (RN), art. 112, IV, do código anterior";
constexpr const char* kHolyThuSurveys =
    "levantamentos dos tribunais da Semana Santa de 2012 (Migalhas) e de 2013 (Conjur)";
constexpr const char* kTJRS = "calendário do TJRS de 2018; Ato TJRS nº 06/2021 (feriados de 2022); Ato TJRS "
                              "nº 10/2022 (feriados de 2023)";
constexpr const char* kTJSEHolyThu = "Portaria GP1 Normativa TJSE nº 20/2017; levantamentos dos tribunais da "
                                     "Semana Santa de 2012 (Migalhas) e de 2013 (Conjur)";
constexpr const char* kTJTO = "Lei Complementar estadual 10/1996 (TO), art. 110";
constexpr const char* kTJTOAsh = "Decreto Judiciário TJTO nº 15/2016 (Carnaval de 2025); Portaria TJTO nº "
                                 "3.741/2025 (feriados de 2026); levantamento dos tribunais do Carnaval de "
                                 "2012 (Migalhas)";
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
    {"TJMA", kFromEaster, kAshWednesday, Kind::LateStart, kAshFromNoon, kTJMAAsh, Basis::Practice},
    {"TJMA", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJMAActs, Basis::Practice},
    {"TJMA", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJMA},
    {"TJMA", kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kTJMAActs, Basis::Practice},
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
    {"TJAC", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJAC},
    {"TJAC", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJACHolyThu, Basis::Practice},
    {"TJAC", 12, 8, Kind::NoService, kJustice, kTJAC8Dec},
    {"TJAL", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kAshSurveys, Basis::Practice},
    {"TJAL", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJALHolyWeek, Basis::Practice},
    {"TJAL", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJALHolyWeek, Basis::Practice},
    {"TJAL", 6, 23, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 24, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 25, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 26, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 27, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 28, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 29, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 6, 30, Kind::NoService, kJuneRecess, kTJALJune, Basis::Practice},
    {"TJAL", 8, 11, Kind::NoService, kCourses, kTJALCourses, Basis::Practice},
    {"TJAL", 12, 8, Kind::NoService, kJustice, kTJAL8Dec, Basis::Practice},
    {"TJAM", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJAM, Basis::Practice},
    {"TJAM", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJAMHolyThu, Basis::Practice},
    {"TJAM", 7, 4, Kind::NoService, kJudiciaryAM, kTJAM, Basis::Practice},
    {"TJAM", 8, 11, Kind::NoService, kCourses, kTJAMCourses, Basis::Practice},
    {"TJAP", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJAPAsh},
    {"TJAP", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJAPHolyWeek},
    {"TJAP", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJAPHolyWeek},
    {"TJES", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kTJES},
    {"TJES", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJES},
    {"TJMT", kFromEaster, kAshWednesday, Kind::LateStart, kAshAfternoon, kTJMTAsh, Basis::Practice},
    {"TJMT", 12, 8, Kind::NoService, kJustice, kTJMT8Dec},
    {"TJPA", kFromEaster, kAshWednesday, Kind::NoService, kAsh, kAshSurveys, Basis::Practice},
    {"TJPA", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJPAHolyThu, Basis::Practice},
    {"TJPB", kFromEaster, kAshWednesday, Kind::LateStart, kAshAfternoon, kTJPBAsh, Basis::Practice},
    {"TJPB", kFromEaster, kHolyWednesday, Kind::EarlyEnd, kHolyWedMorning, kTJPBHolyWed, Basis::Practice},
    {"TJPB", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJPBHolyThu, Basis::Practice},
    {"TJRN", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kHolyThuSurveys, Basis::Practice},
    {"TJRN", 8, 11, Kind::NoService, kCourses, kTJRN, Basis::Practice},
    {"TJRN", 12, 8, Kind::NoService, kJustice, kTJRN, Basis::Practice},
    {"TJRS", 12, 8, Kind::NoService, kJustice, kTJRS, Basis::Practice},
    {"TJSE", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJSEHolyThu, Basis::Practice},
    {"TJTO", kFromEaster, kAshWednesday, Kind::LateStart, kAshFromNoon, kTJTOAsh, Basis::Practice},
    {"TJTO", kFromEaster, kHolyWednesday, Kind::NoService, kHolyWed, kTJTO},
    {"TJTO", kFromEaster, kHolyThursday, Kind::NoService, kHolyThu, kTJTO},
    {kUnion, kFromEaster, kCorpusChristi, Kind::NoService, kCorpus, kUnionCorpus, Basis::Practice},
};

// The state courts that closed on Corpus Christi in the acts read; the TJMG closes only where a
// city's law makes it a holiday (Resolução TJMG nº 458/2004), so it is none of them, and neither
// are the TJES (Ato Normativo TJES nº 110/2018: expediente where no city's law keeps the day) and
// the TJRS (its acts close on it for Porto Alegre's law alone).
struct CorpusChristi {
    const char* court;
    const char* acts;
};
constexpr CorpusChristi kCorpusChristiByActs[] = {
    {"TJAC", "Portaria TJAC nº 1.228/2021; Portaria TJAC nº 8.617/2024"},
    {"TJAL", "avisos do TJAL de 2021, 2024 e 2025"},
    {"TJAM", kTJAM},
    {"TJAP", kSurvey2024},
    {"TJCE", kSurvey2024},
    {"TJMS", "Portaria TJMS nº 983/2025; atos de 2024 dos tribunais, no levantamento publicado pela Migalhas "
             "em 30/05/2024"},
    {"TJMT", "Portarias TJMT nº 1.207/2011, nº 566/2013 e nº 751/2016 (calendários de 2012, 2014 e 2017)"},
    {"TJPA", kSurvey2024},
    {"TJPB", kSurvey2024},
    {"TJPI", kSurvey2024},
    {"TJPR",
     "Decreto Judiciário TJPR nº 621/2025; atos de 2024 dos tribunais, no levantamento publicado pela "
     "Migalhas em 30/05/2024"},
    {"TJRJ", kSurvey2024},
    {"TJRN", kSurvey2024},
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
