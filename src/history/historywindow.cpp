#include "historywindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/elidedlabel.h"
#include "data/basepart.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "history/historyreader.h"

#include <QHash>
#include <QHeaderView>
#include <QScreen>
#include <algorithm>

namespace {

QString shownTime(const QDateTime& when) {
    return when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QList<QStandardItem*> row(const QStringList& texts) {
    QList<QStandardItem*> items;
    for (const QString& text : texts) {
        auto* item = new QStandardItem(text);
        item->setToolTip(text); // a long note is cut at its column's edge
        items << item;
    }
    return items;
}

// One line of a field's text: a note's line breaks shown as " / ".
QString oneLine(const QString& text) {
    return QString(text)
        .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
        .replace(u'\n', QStringLiteral(" / "));
}

} // namespace

HistoryWindow::HistoryWindow(TitleCatalogue::TitleLookup titles, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_titles(std::move(titles)) {
    m_events.setHorizontalHeaderLabels(
        {QStringLiteral("Data e hora"), QStringLiteral("Estação"), QStringLiteral("Usuário"),
         QStringLiteral("Ação"), QStringLiteral("Campo"), QStringLiteral("Antes"), QStringLiteral("Depois")});
    m_deleted.setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"),
                                         QStringLiteral("Excluído em"), QStringLiteral("Estação"),
                                         QStringLiteral("Usuário")});
    ui.DBHistorico->setModel(&m_events);
    ui.DBExcluidos->setModel(&m_deleted);
    for (QTableView* grid : {ui.DBHistorico, ui.DBExcluidos}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        ElidedText::showCutCellsInToolTips(grid);
    }
    connect(ui.BtnRestaurar, &QPushButton::clicked, this, &HistoryWindow::BtnRestaurarClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(ui.BtnFechar);
}

void HistoryWindow::showFor(qint64 code, const QString& name) {
    ui.LabelRegistro->setText(code > 0 ? QStringLiteral("Registro %1 — %2").arg(code).arg(name)
                                       : QStringLiteral("Nenhum registro escolhido no cadastro."));
    try {
        fillRecordHistory(code);
        fillDeleted();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.Paginas->setCurrentIndex(code > 0 ? 0 : 1);
    if (!isVisible())
        placeWithinScreen();
    show();
    raise();
    // Columns as wide as their texts, but none wider than a third of the window, so that
    // "Antes" and "Depois" stay in sight beside each other; the newest change in view.
    for (QTableView* grid : {ui.DBHistorico, ui.DBExcluidos}) {
        grid->resizeColumnsToContents();
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            grid->setColumnWidth(column, std::min(grid->columnWidth(column), width() / 3));
    }
    ui.DBHistorico->scrollToBottom();
}

// The window's designed size where the screen holds it, smaller where it does not, in the
// middle of the screen the program is on.
void HistoryWindow::placeWithinScreen() {
    QScreen* shown = parentWidget() ? parentWidget()->screen() : screen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    resize(size().boundedTo(room.size() * 9 / 10).expandedTo(minimumSizeHint().boundedTo(room.size())));
    QRect frame = frameGeometry();
    frame.moveCenter(room.center());
    move(frame.topLeft().x() < room.left() ? room.left() : frame.left(),
         frame.top() < room.top() ? room.top() : frame.top());
}

// One line per field an event holds; an event without fields is one line.
void HistoryWindow::fillRecordHistory(qint64 code) {
    m_events.removeRows(0, m_events.rowCount());
    if (code <= 0)
        return;
    for (const History::Event& event : History::ofRecord(m_data->ADOConnection1->database(), code)) {
        if (event.action == History::Action::OfPart) {
            // Told by the part the event is of, a line for each of its fields or rows.
            const BasePart* part = BaseParts::tellingEvent(event.actionName);
            const QList<QStringList> lines =
                part ? part->historyLines(event) : QList<QStringList>{{QString(), QString(), QString()}};
            for (const QStringList& line : lines)
                m_events.appendRow(row({shownTime(event.when), event.station, event.user, event.actionName,
                                        line.value(0), oneLine(line.value(1)), oneLine(line.value(2))}));
            continue;
        }
        QStringList fields = event.after.keys() + event.before.keys();
        fields.removeDuplicates();
        if (fields.isEmpty())
            fields << QString();
        for (const QString& field : fields)
            m_events.appendRow(row({shownTime(event.when), event.station, event.user, event.actionName,
                                    field.isEmpty() ? QString() : fieldTitle(field),
                                    oneLine(event.before.value(field)), oneLine(event.after.value(field))}));
    }
}

void HistoryWindow::fillDeleted() {
    m_deleted.removeRows(0, m_deleted.rowCount());
    for (const History::Event& event : History::deletedRecords(m_data->ADOConnection1->database()))
        m_deleted.appendRow(row({QString::number(event.code), event.before.value(QStringLiteral("AGE_NOME")),
                                 shownTime(event.when), event.station, event.user}));
    ui.BtnRestaurar->setEnabled(m_deleted.rowCount() > 0);
}

QString HistoryWindow::fieldTitle(const QString& field) const {
    return TitleCatalogue::fieldName(field, m_titles);
}

void HistoryWindow::BtnRestaurarClick() {
    const QModelIndex chosen = ui.DBExcluidos->currentIndex();
    if (!chosen.isValid()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o registro a restaurar."));
        return;
    }
    const qint64 code = m_deleted.item(chosen.row(), 0)->text().toLongLong();
    try {
        History::restore(m_data->ADOConnection1->database(), code);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    // Restored: a list that cannot be read again now is read at the next "Histórico".
    try {
        fillDeleted();
    } catch (const AppError&) {
        m_deleted.removeRows(0, m_deleted.rowCount());
        ui.BtnRestaurar->setEnabled(false);
    }
    emit restored(code);
    Dialogs::message(this, QStringLiteral("O registro %1 foi restaurado.").arg(code));
}
