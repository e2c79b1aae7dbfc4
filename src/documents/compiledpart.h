#pragma once

#include "common/apperror.h"

#include <QByteArray>
#include <QList>

// A part of a template made ready for filling: its bytes as they are written out, cut where
// values go. Filling one record is then writing the pieces with each value in between.
struct CompiledPart {
    struct Place {
        int field;          // the template's field whose value goes here
        QByteArray prefix;  // the namespace prefix of the element the value goes into ("w")
        QByteArray element; // that element's own name ("t")
        // (DrawingML) the properties of the run it is in, for the runs its line breaks begin
        QByteArray runProperties = {};
    };
    QList<QByteArray> literals{QByteArray()}; // one more than places
    QList<Place> places;

    bool hasFields() const { return !places.isEmpty(); }

    // `value(place, out)` appends the value of one place, written for the part's format;
    // `length(place)` is the length of that value as given, what it takes at least. Throws
    // AppError when the part would pass `limit` bytes, before taking the memory when the
    // lengths tell.
    template <typename Value, typename Length>
    QByteArray fill(Value value, Length length, qint64 limit) const {
        qint64 expected = 0;
        for (const QByteArray& literal : literals)
            expected += literal.size();
        for (const Place& place : places)
            expected += length(place);
        if (expected > limit)
            tooLarge(limit);
        QByteArray out;
        out.reserve(static_cast<qsizetype>(qMin(limit, expected + expected / 8)));
        for (qsizetype i = 0; i < places.size(); ++i) {
            out += literals[i];
            value(places[i], out);
            if (out.size() > limit)
                tooLarge(limit);
        }
        out += literals.last();
        if (out.size() > limit)
            tooLarge(limit);
        return out;
    }

  private:
    [[noreturn]] static void tooLarge(qint64 limit) {
        throw AppError(QStringLiteral("O documento preenchido passaria de %1 MB: o modelo repete demais um "
                                      "campo longo.")
                           .arg(limit >> 20));
    }
};
