#pragma once

#include "listingheading.h"
#include "listingwriter.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class RecordReader;

// A listing laid out on pages, straight from the records: a heading that says what the
// listing holds, the title row and one row per record, on a printer or in a PDF. Text
// stays text, drawn at the device's own resolution; the title row is repeated at the top
// of every page under a line naming the listing, a row that does not fit goes to the next
// page, and every page says "Página N de M" and when it was printed. Margins are never
// narrower than 10 mm, whatever the printer allows. The records are read twice, once to
// count the pages and once to draw them; only the row being drawn is held, whatever the
// number of records.
class ListingPages {
  public:
    explicit ListingPages(const ListingWriter& listing);

    // The narrowest margin of a page, in millimetres.
    static constexpr double kLeastMargin = 10;

    struct Outcome {
        int pages = 0;      // drawn
        int totalPages = 0; // of the whole listing
        int rows = 0;
        bool complete = false; // false when stopped or cut at the page limit
    };

    // Draws the pages of the records `records` gives on `device` with `painter` (begun on
    // it). The column widths are taken from the titles and from records spread over the
    // listing; `progress` gets the rows handled so far, twice the records in all (counted,
    // then drawn), and `stop` is asked now and then whether to give up. `pageLimit` > 0
    // stops after that many pages, with a line saying so.
    Outcome paint(QPainter& painter, QPagedPaintDevice& device, const RecordReader& records,
                  const std::function<void(int)>& progress, const std::function<bool()>& stop,
                  int pageLimit = 0) const;

    // Rows that are not records (a deadline's memory of calculation), each as its cells'
    // texts under the listing's titles: a few of them to size the columns, then each in turn
    // from `next`, which gives false after the last. The pages are counted before they are
    // drawn: `rewind` takes `next` back to the first row.
    struct TextRows {
        QList<QStringList> sample;
        std::function<bool(QStringList&)> next;
        std::function<void()> rewind;
    };
    Outcome paint(QPainter& painter, QPagedPaintDevice& device, const TextRows& rows,
                  const std::function<void(int)>& progress, const std::function<bool()>& stop,
                  int pageLimit = 0) const;

    // A heading at the top of `area`: the office, the title, then its details one under the
    // other and a rule; gives the height it takes. Drawn only when `draw`.
    static double drawHeading(QPainter& painter, QPaintDevice& device, const QRectF& area,
                              const ListingHeading& heading, const QFont& titleFont, const QFont& textFont,
                              bool draw = true);

    // A field's title as the pages print it: without the colon some titles end with.
    static QString printedTitle(const QString& title);

  private:
    struct Layout;
    struct Pass;
    QStringList cellTexts(const struct StoredRow& row) const;
    void sizeColumns(Layout& layout, const QList<QStringList>& sample) const;
    void runPass(Pass& pass) const;

    ListingWriter m_listing;
    QStringList m_titles;
    qsizetype m_fieldCount = 0;
    QFont m_tableFont;
    QFont m_headerFont;
    ListingHeading m_heading;
};
