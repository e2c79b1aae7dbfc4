#pragma once

#include <QString>
#include <QStringList>

// The listing options as font.ini keeps them: five lines, the page-break line count, the
// header font name and size, "sim" for dotted cell borders and "sim" for the agenda by
// client name; a sixth line "sim" for the agenda by date and time, written only when that is
// the choice, so that a file of five lines (every file written before) reads as it always
// did, and an older program reading a file of six finds its five. Texts are kept as typed;
// "sim" is compared exactly.
struct ListingOptions {
    // The hearing agenda's order: by city, by client name, or by date and time alone, each
    // then by date and time.
    enum class AgendaOrder { City, Name, DateTime };

    QString lineCount = QStringLiteral("40");
    QString fontName = QStringLiteral("Arial");
    QString fontSize = QStringLiteral("10");
    bool dottedBorders = true;
    AgendaOrder agendaOrder = AgendaOrder::City;

    // A file of fewer lines keeps the defaults of the lines it lacks.
    static ListingOptions fromLines(const QStringList& lines);
    QStringList toLines() const;
};
