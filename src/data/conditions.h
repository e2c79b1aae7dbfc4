#pragma once

#include "filtering.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A condition that narrows the visible set while filtering is on, in the terms the windows
// show it and the listings print it. The shared table gives the conditions in force; a new
// way of narrowing the set adds its kind here and says how it reads.
struct Condition {
    enum class Kind {
        StartsWith, // the word search: a column's text begins with `text`
        Equals,     // a column's text is `text`
        DateRange,  // a date column from `first` to `last`, both included
        DateEquals, // a date column on `first`
        NoDate,     // a date search asked for without its date: no record passes
    };
    Kind kind = Kind::StartsWith;
    QString column;
    QString text;
    QDate first;
    QDate last;

    // The title a column is shown under (the register's field titles).
    using TitleOf = std::function<QString(const QString& column)>;

    // A search of the records' texts, as opposed to a filter by dates.
    bool isSearch() const { return kind == Kind::StartsWith || kind == Kind::Equals; }
    // What it asks, as a phrase: Nome começa com "aline"; Data da Audiência de 01/03/2024 a
    // 31/03/2024.
    QString phrase(const TitleOf& titleOf) const;
    // The phrase with what kind of condition it is: Consulta ativa: Nome começa com "aline".
    QString inForce(const TitleOf& titleOf) const;

    // The conditions of a filter as the table applies it: its expression, then its rule.
    static QList<Condition> of(const std::optional<FilterExpression>& expression, const RecordRule& rule);

    bool operator==(const Condition&) const = default;
};
