#pragma once

#include "publication.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Reads the answers of the gazette's Comunica API, {"status", "message", "count",
// "items": [...]}, as hostile input: every field's type and size is checked before it is
// used, a field of an unexpected type or beyond its size refuses the whole answer, memory
// stays within a small multiple of the answer's size, and the texts kept are cleaned (see
// Publication). Failures throw AppError with what is wrong in Portuguese, naming the item,
// meant as the detail line under the caller's own sentence.
namespace GazetteParser {

struct Limits {
    qint64 maxBytes; // the answer's size
    int maxItems;    // items in one answer
};
// A page asked of the API (itensPorPagina = kPageSize), and a page saved by a browser,
// which may hold whatever the person asked the site for.
inline constexpr int kPageSize = 100;
inline constexpr Limits kApiPage{32 * 1024 * 1024, kPageSize};
inline constexpr Limits kSavedPage{64 * 1024 * 1024, 10000};

// The largest text of one communication, in characters; whole judgements fit many times.
inline constexpr int kMaxText = 1000000;
// The largest total an answer may announce.
inline constexpr qint64 kMaxCount = 1000000;

struct Answer {
    qint64 count = -1;        // the total over all pages; -1 when the answer does not say
    QList<Publication> items; // every item as read, the office's or not
};

Answer parse(const QByteArray& body, const Limits& limits);

// The "message" of a small JSON error answer (a 422's), cleaned and on one line; empty when
// the body is not one.
QString messageOf(const QByteArray& body);

// A text with its line breaks made "\n" ("\r\n", "\n\r" and a lone "\r" each one break),
// without control characters other than tabs and breaks, without direction overrides,
// unpaired surrogates made U+FFFD.
QString cleanText(const QString& text);
// cleanText on one line: breaks and tabs made spaces, runs of spaces one, trimmed.
QString cleanLine(const QString& text);

} // namespace GazetteParser

// What a fetch or a file brought, each communication counted once: the office's, those set
// aside by why, and how many came again.
struct ReceivedCounts {
    int office = 0;
    int namesNoLawyer = 0; // set aside: no lawyer named
    int otherLawyers = 0;  // set aside: only lawyers not the office's
    int repeated = 0;      // came more than once (another lawyer's page, a republication)
    int setAside() const { return namesNoLawyer + otherLawyers; }
    int total() const { return office + setAside(); }
};

// The communications of one fetch or one file, gathered as they are read, each once, by its id
// and by its hash across ids: the office's (those naming one of its lawyers, see
// officeRegistrationsIn) and, set aside with the reason, the others the gazette sent; nothing
// is dropped. A repeat that says the communication was cancelled makes the one kept cancelled.
// Refuses (AppError) more than a fetch may hold.
class PublicationCollector {
  public:
    explicit PublicationCollector(QList<OfficeLawyer> office);

    // What became of a communication given.
    enum class Outcome { Kept, SetAside, Repeated };
    Outcome add(Publication publication);

    qsizetype size() const { return m_kept.size(); }
    const ReceivedCounts& counts() const { return m_counts; }
    bool holds(qint64 id) const { return m_byId.contains(id); }
    // In the order they came.
    const QList<Publication>& publications() const { return m_kept; }
    QList<Publication> take();

    // What a fetch may hold: enough for years of a large office, not more than memory does.
    static constexpr int kMaxPublications = 100000;
    static constexpr qint64 kMaxTextCharacters = 100 * 1000 * 1000;

  private:
    QList<OfficeLawyer> m_office;
    QList<Publication> m_kept;
    QHash<qint64, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byHash;
    qint64 m_textCharacters = 0;
    ReceivedCounts m_counts;
};

// "Importar arquivo": an answer of the API saved by a browser (the JSON as it came, or a
// page showing it in a <pre>), for a station without internet; the same checks, each
// communication once, the office's and those set aside.
namespace GazetteImport {

struct Result {
    QList<Publication> publications;
    ReceivedCounts counts;
};

// Throws AppError: a sentence naming the file, and the detail on a second line.
Result read(const QString& path, const QList<OfficeLawyer>& office);
Result parse(const QByteArray& bytes, const QString& fileName, const QList<OfficeLawyer>& office);

} // namespace GazetteImport
