#include "conditions.h"

namespace {

QString shownDate(QDate date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A field's title as a phrase uses it: without the colon some titles end with.
QString bareTitle(const Condition::TitleOf& titleOf, const QString& column) {
    QString title = (titleOf ? titleOf(column) : column).trimmed();
    while (title.endsWith(u':'))
        title.chop(1);
    title = title.trimmed();
    return title.isEmpty() ? column : title;
}

} // namespace

QString Condition::phrase(const TitleOf& titleOf) const {
    const QString title = bareTitle(titleOf, column);
    switch (kind) {
    case Kind::StartsWith:
        return QStringLiteral("%1 começa com \"%2\"").arg(title, text);
    case Kind::Equals:
        return QStringLiteral("%1 igual a \"%2\"").arg(title, text);
    case Kind::DateRange:
        return QStringLiteral("%1 de %2 a %3").arg(title, shownDate(first), shownDate(last));
    case Kind::DateEquals:
        return QStringLiteral("%1 em %2").arg(title, shownDate(first));
    case Kind::NoDate:
        return QStringLiteral("nenhuma data informada, nenhum registro passa");
    }
    return {};
}

QString Condition::inForce(const TitleOf& titleOf) const {
    return (isSearch() ? QStringLiteral("Consulta ativa: ") : QStringLiteral("Filtro ativo: ")) +
           phrase(titleOf);
}

QList<Condition> Condition::of(const std::optional<FilterExpression>& expression, const RecordRule& rule) {
    QList<Condition> conditions;
    if (expression) {
        Condition search;
        search.kind = expression->prefix ? Kind::StartsWith : Kind::Equals;
        search.column = expression->column;
        search.text = expression->text;
        conditions << search;
    }
    Condition dates;
    dates.column = rule.column;
    dates.first = rule.first;
    dates.last = rule.last;
    switch (rule.kind) {
    case RecordRule::Kind::AcceptAll:
        return conditions;
    case RecordRule::Kind::RejectAll:
        dates.kind = Kind::NoDate;
        break;
    case RecordRule::Kind::DateRange:
        dates.kind = Kind::DateRange;
        break;
    case RecordRule::Kind::DateEquals:
        dates.kind = Kind::DateEquals;
        break;
    }
    return conditions << dates;
}
