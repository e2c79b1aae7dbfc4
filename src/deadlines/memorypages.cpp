#include "memorypages.h"

#include "common/apperror.h"
#include "courts/courtcalendar.h"
#include "reports/listingpages.h"
#include "reports/listingwriter.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace MemoryPages {

namespace {

QString stepText(Deadlines::MemoryRow::Step step) {
    using Step = Deadlines::MemoryRow::Step;
    switch (step) {
    case Step::Event:
        return QStringLiteral("Evento");
    case Step::Waiting:
        return QStringLiteral("Aguarda");
    case Step::Notice:
        return QStringLiteral("Intimação");
    case Step::Skipped:
        return QStringLiteral("Não conta");
    case Step::Counted:
        return QStringLiteral("Conta");
    case Step::Due:
        return QStringLiteral("Vencimento");
    }
    return {};
}

} // namespace

QStringList titles() {
    return {QStringLiteral("Data"), QStringLiteral("Dia"), QStringLiteral("Situação"), QStringLiteral("Nº"),
            QStringLiteral("Observação")};
}

QStringList cells(const Deadlines::MemoryRow& row) {
    return {row.date.toString(u"dd/MM/yyyy"), weekdayName(row.date), stepText(row.step),
            row.number > 0 ? QString::number(row.number) : QString(), row.note};
}

void paint(QPagedPaintDevice& device, const ListingHeading& heading,
           const QList<Deadlines::MemoryRow>& memory) {
    ListingInputs inputs;
    inputs.heading = heading;
    for (const QString& title : titles())
        inputs.columns.append({QString(), title});
    ListingPages::TextRows rows;
    for (const Deadlines::MemoryRow& row : memory)
        rows.sample << cells(row);
    qsizetype next = 0;
    rows.next = [&memory, &next](QStringList& texts) {
        if (next >= memory.size())
            return false;
        texts = cells(memory[next++]);
        for (QString& text : texts)
            if (text.isEmpty())
                text = QStringLiteral(" ");
        return true;
    };
    rows.rewind = [&next] { next = 0; };
    QPainter painter;
    if (!painter.begin(&device))
        throw AppError(QStringLiteral("Não foi possível começar a imprimir."));
    ListingPages(ListingWriter(inputs)).paint(painter, device, rows, {}, {});
    painter.end();
}

} // namespace MemoryPages
