#pragma once

#include <QByteArray>
#include <QList>

// A part of a template made ready for filling: its bytes as they are written out, cut where
// values go. Filling one record is then writing the pieces with each value in between.
struct CompiledPart {
    struct Place {
        int field;         // the template's field whose value goes here
        QByteArray prefix; // the namespace prefix of the element the value goes into ("w")
    };
    QList<QByteArray> literals{QByteArray()}; // one more than places
    QList<Place> places;

    bool hasFields() const { return !places.isEmpty(); }

    // `value(place, out)` appends the value of one place, written for the part's format.
    template <typename Value> QByteArray fill(Value value) const {
        qsizetype size = 0;
        for (const QByteArray& literal : literals)
            size += literal.size();
        QByteArray out;
        out.reserve(size + size / 8);
        for (qsizetype i = 0; i < places.size(); ++i) {
            out += literals[i];
            value(places[i], out);
        }
        out += literals.last();
        return out;
    }
};
