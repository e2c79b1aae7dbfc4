#include "courtalias.h"

#include "courts/courtlist.h"
#include "courts/legalnumbers.h"

namespace CourtAlias {

QStringList ofCourt(const QString& acronym) {
    const std::optional<CourtList::Court> court = CourtList::find(acronym);
    if (!court)
        return {};
    const QString segment = court->segment;
    // The councils (CNJ 2.00, CJF 4.90, CSJT 5.90), the STF and the military circuits (7.01 to
    // 7.12) keep no index.
    if (court->branch == 1 || court->branch == 2 || segment.endsWith(QStringLiteral(".90")) ||
        (court->branch == 7 && segment != u"7.00"))
        return {};
    // The wiki lists the electoral court of the Federal District as "tre-dft"; some offices
    // find it answering as "tre-df".
    if (segment == u"6.07")
        return {QStringLiteral("tre-dft"), QStringLiteral("tre-df")};
    return {court->acronym.toLower()};
}

Found of(const QString& caseNumberText) {
    Found found;
    const LegalNumbers::Checked number = LegalNumbers::caseNumber(caseNumberText.trimmed());
    if (number.kind != LegalNumbers::Checked::Kind::CaseNumber) {
        found.problem =
            caseNumberText.trimmed().isEmpty()
                ? QStringLiteral("O registro não tem número de processo.")
                : QStringLiteral("O número do processo não está na numeração única (20 dígitos).");
        return found;
    }
    if (!number.valid) {
        found.problem = QStringLiteral("O número do processo não confere (%1).")
                            .arg(LegalNumbers::mismatch(number).toLower());
        return found;
    }
    found.digits = LegalNumbers::digitsOf(caseNumberText);
    found.court = LegalNumbers::court(caseNumberText);
    if (found.court.isEmpty()) {
        found.problem = QStringLiteral("O número do processo não indica um tribunal conhecido (J.TR %1.%2).")
                            .arg(found.digits.mid(13, 1), found.digits.mid(14, 2));
        return found;
    }
    found.aliases = ofCourt(found.court);
    if (found.aliases.isEmpty())
        found.problem = QStringLiteral("O tribunal do processo (%1) não publica seus processos no DataJud.")
                            .arg(found.court);
    return found;
}

} // namespace CourtAlias
