#include "memorypages.h"

#include "courts/courtcalendar.h"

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

DeadlinePrinting::Document document(const ListingHeading& heading,
                                    const QList<Deadlines::MemoryRow>& memory) {
    DeadlinePrinting::Document made;
    made.heading = heading;
    made.titles = titles();
    made.title = QStringLiteral("Memória de cálculo");
    for (const Deadlines::MemoryRow& row : memory)
        made.rows.sample << cells(row);
    made.rows.next = [memory, next = qsizetype(0)](QStringList& texts) mutable {
        if (next >= memory.size())
            return false;
        texts = cells(memory[next++]);
        for (QString& text : texts)
            if (text.isEmpty())
                text = QStringLiteral(" ");
        return true;
    };
    return made;
}

} // namespace MemoryPages
