#pragma once

#include "xmlpart.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

// A part of a document's container whose text is filled: its entry, how it is read, and
// where the user sees its text ("no texto", "num cabeçalho"), for messages.
struct FilledPart {
    int entry;
    XmlPart::Dialect dialect;
    QString place;
};

// How a filled document's container differs from its template's, besides the parts filled:
// entries rewritten, left out, and added at the end.
struct PackageChanges {
    QHash<int, QByteArray> rewritten;
    QSet<int> dropped;
    QList<std::pair<QString, QByteArray>> added;
};
