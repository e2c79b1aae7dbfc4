#include "courtday.h"

QString CourtDay::kindText(Kind kind) {
    switch (kind) {
    case Kind::NoService:
        return QStringLiteral("Sem expediente");
    case Kind::LateStart:
        return QStringLiteral("Início tardio");
    case Kind::EarlyEnd:
        return QStringLiteral("Encerramento antecipado");
    }
    return {};
}

std::optional<CourtDay::Kind> CourtDay::kindFromText(const QString& text) {
    const QString folded = foldedForComparison(text);
    for (Kind kind : {Kind::NoService, Kind::LateStart, Kind::EarlyEnd})
        if (folded == foldedForComparison(kindText(kind)))
            return kind;
    return std::nullopt;
}

QString CourtDay::described() const {
    return source.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, source);
}

bool CourtDay::appliesTo(const QString& comarcaName) const {
    return comarca.isEmpty() || foldedForComparison(comarca) == foldedForComparison(comarcaName);
}

QString foldedForComparison(const QString& text) {
    const QString decomposed = text.simplified().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            folded += ch.toCaseFolded();
    return folded;
}
