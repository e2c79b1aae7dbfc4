#include "listingpages.h"

#include "common/textfile.h"
#include "data/recordreader.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// Records read ahead to size the columns.
constexpr int kSampleRows = 1000;
// How often the drawing asks whether to stop.
constexpr int kStopCheckRows = 64;

QFont fontOf(const QString& family, const QString& size, bool bold) {
    QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
    bool ok = false;
    const double points = size.trimmed().toDouble(&ok);
    font.setPointSizeF(ok && points >= 4 && points <= 72 ? points : 8);
    font.setBold(bold);
    return font;
}

QFont resized(QFont font, double points, bool bold) {
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// One cell's text laid out: a single line drawn as it is, or wrapped lines.
struct Cell {
    QString text;
    std::unique_ptr<QTextLayout> wrapped;
    double height = 0;
};

} // namespace

// The geometry of the pages and the columns, and where the next row goes.
struct ListingPages::Layout {
    QPainter& painter;
    QPagedPaintDevice& device;
    QRectF area;    // the part of a page drawn on, margins left out, in device pixels
    double padding; // inside each cell
    double footer;  // room for the page number
    QFont tableFont;
    QFont titleFont;
    QFont smallFont;
    QFontMetricsF tableMetrics;
    QFontMetricsF titleMetrics;
    QVector<double> left; // of each column, and its right edge last
    double y = 0;
    int page = 1;

    Layout(QPainter& painter, QPagedPaintDevice& device, const QFont& table)
        : painter(painter), device(device), tableFont(table, &device), titleFont(table, &device),
          smallFont(resized(table, 7, false), &device), tableMetrics(tableFont, &device),
          titleMetrics(titleFont, &device) {
        titleFont.setBold(true);
        titleMetrics = QFontMetricsF(titleFont, &device);
        area = printableArea();
        padding = points(2);
        footer = points(14);
    }

    // The page's paint rectangle (where the painter's origin lies) with the margins the
    // device leaves widened to kLeastMargin where they are narrower.
    QRectF printableArea() const {
        const QPageLayout page = device.pageLayout();
        const int dpi = device.logicalDpiX();
        const QRectF full = page.fullRectPixels(dpi);
        const QRectF paint = page.paintRectPixels(dpi);
        const double least = kLeastMargin / 25.4 * dpi;
        const double left = std::max(0.0, least - paint.left());
        const double top = std::max(0.0, least - paint.top());
        const double right = std::max(0.0, least - (full.right() - paint.right()));
        const double bottom = std::max(0.0, least - (full.bottom() - paint.bottom()));
        return QRectF(left, top, paint.width() - left - right, paint.height() - top - bottom);
    }

    double points(double value) const { return value * device.logicalDpiY() / 72.0; }
    double bottom() const { return area.bottom() - footer; }
    double width(int column) const { return left[column + 1] - left[column] - 2 * padding; }

    Cell cell(const QString& text, int column, const QFont& font, const QFontMetricsF& metrics) const {
        Cell cell{text, nullptr, metrics.height()};
        if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width(column))
            return cell;
        cell.wrapped = std::make_unique<QTextLayout>(text, font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        cell.wrapped->setTextOption(option);
        cell.wrapped->beginLayout();
        double height = 0;
        for (QTextLine line = cell.wrapped->createLine(); line.isValid(); line = cell.wrapped->createLine()) {
            line.setLineWidth(width(column));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        cell.wrapped->endLayout();
        cell.height = std::max(height, metrics.height());
        return cell;
    }

    // Draws a row of cells whose top is at `top`.
    void drawRow(const std::vector<Cell>& cells, double top, double height, bool centred,
                 const QFontMetricsF& metrics) {
        painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), points(0.5)));
        for (size_t column = 0; column < cells.size(); ++column)
            painter.drawRect(QRectF(left[column], top, left[column + 1] - left[column], height));
        painter.setPen(Qt::black);
        for (size_t column = 0; column < cells.size(); ++column) {
            const Cell& cell = cells[column];
            const double x = left[column] + padding;
            if (cell.wrapped) {
                cell.wrapped->draw(&painter, QPointF(x, top + padding));
            } else {
                const double shift =
                    centred ? (width(static_cast<int>(column)) - metrics.horizontalAdvance(cell.text)) / 2
                            : 0;
                painter.drawText(QPointF(x + std::max(shift, 0.0), top + padding + metrics.ascent()),
                                 cell.text);
            }
        }
    }

    // The foot of a page: when it was printed, and its number of the whole.
    void drawFooter(const QString& printed, int total) {
        painter.setFont(smallFont);
        painter.setPen(Qt::darkGray);
        const QRectF foot(area.left(), area.bottom() - footer, area.width(), footer);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, printed);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Página %1 de %2").arg(page).arg(total));
        painter.setPen(Qt::black);
    }

    // The lines naming the listing at the top of the pages after the first.
    double runningHead(const QStringList& lines, bool draw) {
        QFont font = smallFont;
        font.setBold(true);
        const QFontMetricsF metrics(font, &device);
        if (draw) {
            painter.setFont(font);
            painter.setPen(Qt::darkGray);
            for (qsizetype i = 0; i < lines.size(); ++i)
                painter.drawText(QPointF(area.left(), area.top() + metrics.ascent() + i * metrics.height()),
                                 metrics.elidedText(lines[i], Qt::ElideRight, area.width()));
            painter.setPen(Qt::black);
        }
        return lines.size() * metrics.height() + points(4);
    }
};

// One run over the records: counting the pages, or drawing them.
struct ListingPages::Pass {
    Layout& layout;
    const TextRows& rows;
    bool drawing = false;
    int totalPages = 0;
    int pageLimit = 0;
    int progressBase = 0; // rows handled before this pass
    const std::function<void(int)>& progress;
    const std::function<bool()>& stop;
    Outcome outcome;
};

ListingPages::ListingPages(const ListingWriter& listing)
    : m_listing(listing), m_fieldCount(listing.fieldCount()),
      m_tableFont(fontOf(listing.inputs().tableFont, listing.inputs().tableFontSize, false)),
      m_headerFont(fontOf(listing.inputs().headerFont, listing.inputs().headerFontSize, true)),
      m_heading(listing.inputs().heading.completed(listing.inputs().header)) {
    for (const QString& title : listing.titles())
        m_titles << printedTitle(title);
}

QString ListingPages::printedTitle(const QString& title) {
    QString printed = title.trimmed();
    while (printed.endsWith(u':'))
        printed.chop(1);
    return printed.trimmed();
}

// The texts of a row as the listing shows them: " - " for an empty value, an
// annotation's lines one under the other.
QStringList ListingPages::cellTexts(const StoredRow& row) const {
    QStringList texts;
    for (qsizetype column = 0; column < row.size(); ++column) {
        QString text = QString::fromUtf8(row.value(column).toByteArray() +
                                         m_listing.numberMark(column, row.value(column)));
        if (column >= m_fieldCount)
            text = TextFile::splitLines(text).join(u'\n');
        texts << (text.isEmpty() ? QStringLiteral(" - ") : text);
    }
    return texts;
}

double ListingPages::drawHeading(QPainter& painter, QPaintDevice& device, const QRectF& area,
                                 const ListingHeading& heading, const QFont& titleFont, const QFont& textFont,
                                 bool draw) {
    const double point = device.logicalDpiY() / 72.0;
    double y = area.top();
    const auto line = [&](const QString& text, const QFont& font, const QColor& colour) {
        const QFont onDevice(font, &device);
        const QFontMetricsF metrics(onDevice, &device);
        const QRectF room(area.left(), y, area.width(), area.height());
        const QRectF bounds = metrics.boundingRect(room, Qt::TextWordWrap, text);
        if (draw) {
            painter.setFont(onDevice);
            painter.setPen(colour);
            painter.drawText(room, Qt::TextWordWrap, text);
        }
        y += std::max(bounds.height(), metrics.height());
    };
    if (!heading.office.isEmpty())
        line(heading.office, resized(titleFont, titleFont.pointSizeF() + 1, true), Qt::black);
    line(heading.title, resized(titleFont, titleFont.pointSizeF() + 4, true), Qt::black);
    const QFont details = resized(textFont, std::max(textFont.pointSizeF(), 8.0) + 1, false);
    for (const QString& detail : heading.details())
        line(detail, details, QColor(0x30, 0x30, 0x30));
    y += 3 * point;
    if (draw) {
        painter.setPen(QPen(Qt::black, 0.75 * point));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
    }
    return y + 6 * point - area.top();
}

// Column widths: what the first rows need, shared out over the page. A column is never
// narrower than its longest word (a title's, a value's: a case number is one word) while the
// page holds every column's: a text wraps between words, never inside one.
void ListingPages::sizeColumns(Layout& layout, const QList<QStringList>& sample) const {
    const int columns = static_cast<int>(m_titles.size());
    QVector<double> natural(columns, 0); // each line on one line
    QVector<double> least(columns, 0);   // each word on one line
    const auto measure = [](const QFontMetricsF& metrics, const QString& text, double& line, double& word) {
        for (const QString& part : text.split(u'\n')) {
            line = std::max(line, metrics.horizontalAdvance(part));
            for (const QString& each : part.split(u' ', Qt::SkipEmptyParts))
                word = std::max(word, metrics.horizontalAdvance(each));
        }
    };
    for (int column = 0; column < columns; ++column) {
        double titleLine = 0; // a title may take two lines
        measure(layout.titleMetrics, m_titles[column], titleLine, least[column]);
        natural[column] = least[column];
    }
    for (const QStringList& texts : sample) {
        for (int column = 0; column < std::min(columns, static_cast<int>(texts.size())); ++column)
            measure(layout.tableMetrics, texts[column], natural[column], least[column]);
    }
    const double available = layout.area.width();
    for (int column = 0; column < columns; ++column) {
        natural[column] = std::min(natural[column] + 2 * layout.padding + 1, available / 2);
        least[column] = std::min(least[column] + 2 * layout.padding + 1, natural[column]);
    }
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    const double wordsTotal = std::accumulate(least.begin(), least.end(), 0.0);
    QVector<double> widths = natural;
    if (total <= available) {
        for (double& width : widths)
            width *= available / std::max(total, 1.0);
    } else {
        // Each column its words, when they fit; then the narrow columns keep what they need
        // and the wide ones share what is left.
        const QVector<double> floor = wordsTotal <= available ? least : QVector<double>(columns, 0);
        QVector<int> order(columns);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return natural[a] - floor[a] < natural[b] - floor[b]; });
        double remaining = available - std::accumulate(floor.begin(), floor.end(), 0.0);
        for (int i = 0; i < columns; ++i) {
            const int column = order[i];
            const double extra = std::min(natural[column] - floor[column], remaining / (columns - i));
            widths[column] = floor[column] + extra;
            remaining -= extra;
        }
    }
    layout.left = {layout.area.left()};
    for (double width : widths)
        layout.left << layout.left.last() + width;
}

void ListingPages::runPass(Pass& pass) const {
    Layout& layout = pass.layout;
    QPainter& painter = layout.painter;
    const bool drawing = pass.drawing;
    const int columns = static_cast<int>(m_titles.size());
    layout.page = 1;
    layout.y = layout.area.top();

    const auto titleRow = [&] {
        std::vector<Cell> cells;
        double height = 0;
        for (int column = 0; column < columns; ++column) {
            cells.push_back(layout.cell(m_titles[column], column, layout.titleFont, layout.titleMetrics));
            height = std::max(height, cells.back().height);
        }
        height += 2 * layout.padding;
        if (drawing) {
            painter.setFont(layout.titleFont);
            layout.drawRow(cells, layout.y, height, true, layout.titleMetrics);
        }
        layout.y += height;
    };
    const auto newPage = [&] {
        if (drawing) {
            layout.drawFooter(m_heading.printedText(), pass.totalPages);
            layout.device.newPage();
        }
        ++layout.page;
        layout.y = layout.area.top() + layout.runningHead(m_heading.runningHead(), drawing);
        titleRow();
    };

    layout.y +=
        drawHeading(painter, layout.device, layout.area, m_heading, m_headerFont, m_tableFont, drawing);
    titleRow();
    const double bodyTop = layout.y;

    bool any = false;
    while (true) {
        std::optional<QStringList> texts;
        if (QStringList given; pass.rows.next(given)) {
            given.resize(columns);
            texts = given;
        } else if (!any) {
            texts = QStringList(columns, QStringLiteral(" - ")); // an empty result: one empty row
        }
        if (!texts)
            break;
        any = true;
        std::vector<Cell> cells;
        double height = 0;
        for (int column = 0; column < columns; ++column) {
            cells.push_back(layout.cell((*texts)[column], column, layout.tableFont, layout.tableMetrics));
            height = std::max(height, cells.back().height);
        }
        height += 2 * layout.padding;
        if (layout.y + height > layout.bottom() && layout.y > bodyTop) {
            if (drawing && pass.pageLimit > 0 && layout.page >= pass.pageLimit) {
                painter.setFont(layout.tableFont);
                painter.drawText(
                    QPointF(layout.area.left(), layout.y + layout.tableMetrics.ascent() + layout.padding),
                    QStringLiteral("A visualização mostra só as primeiras %1 páginas; \"Imprimir\" e "
                                   "\"Salvar PDF\" trazem todos os registros.")
                        .arg(pass.pageLimit));
                layout.drawFooter(m_heading.printedText(), pass.totalPages);
                pass.outcome.pages = layout.page;
                return;
            }
            newPage();
        }
        // A row taller than a page goes on in pieces over the pages that follow.
        double drawn = 0;
        while (true) {
            const double room = layout.bottom() - layout.y;
            if (drawing) {
                painter.setFont(layout.tableFont);
                painter.save();
                painter.setClipRect(QRectF(layout.area.left(), layout.y, layout.area.width(), room));
                layout.drawRow(cells, layout.y - drawn, height, false, layout.tableMetrics);
                painter.restore();
            }
            if (height - drawn <= room) {
                layout.y += height - drawn;
                break;
            }
            drawn += room;
            newPage();
        }
        ++pass.outcome.rows;
        if (pass.progress)
            pass.progress(pass.progressBase + pass.outcome.rows);
        if (pass.stop && pass.outcome.rows % kStopCheckRows == 0 && pass.stop())
            return;
    }
    if (drawing)
        layout.drawFooter(m_heading.printedText(), pass.totalPages);
    pass.outcome.pages = layout.page;
    pass.outcome.complete = true;
}

ListingPages::Outcome ListingPages::paint(QPainter& painter, QPagedPaintDevice& device,
                                          const RecordReader& records,
                                          const std::function<void(int)>& progress,
                                          const std::function<bool()>& stop, int pageLimit) const {
    TextRows rows;
    RecordReader sample = records.spread(kSampleRows);
    StoredRow row;
    while (sample.next(row))
        rows.sample << cellTexts(row);
    RecordReader reader = records;
    rows.next = [this, &reader](QStringList& texts) {
        StoredRow next;
        if (!reader.next(next))
            return false;
        texts = cellTexts(next);
        return true;
    };
    rows.rewind = [&reader, &records] { reader = records; };
    return paint(painter, device, rows, progress, stop, pageLimit);
}

ListingPages::Outcome ListingPages::paint(QPainter& painter, QPagedPaintDevice& device, const TextRows& rows,
                                          const std::function<void(int)>& progress,
                                          const std::function<bool()>& stop, int pageLimit) const {
    Layout layout(painter, device, m_tableFont);
    sizeColumns(layout, rows.sample);

    // The pages are counted first, so that each can say how many there are.
    Pass counting{layout, rows, false, 0, 0, 0, progress, stop, {}};
    runPass(counting);
    if (!counting.outcome.complete)
        return counting.outcome;
    rows.rewind();
    Pass drawing{layout,   rows, true, counting.outcome.pages, pageLimit, counting.outcome.rows,
                 progress, stop, {}};
    runPass(drawing);
    drawing.outcome.totalPages = counting.outcome.pages;
    return drawing.outcome;
}
