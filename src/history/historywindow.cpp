#include "historywindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/elidedlabel.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/deadlinetables.h"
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

// The lines of an event of one of the record's deadlines, each a field, its text before and
// after: an added or deleted deadline in one line, a change field by field under the
// deadline's name.
QList<QStringList> HistoryWindow::deadlineLines(const History::Event& event) {
    const QString name =
        event.after.value(QStringLiteral("descricao"), event.before.value(QStringLiteral("descricao")));
    const QString deadline = QStringLiteral("Prazo «%1»").arg(name);
    switch (event.action) {
    case History::Action::DeadlineAdded:
        return {{QStringLiteral("Prazo"), QString(), DeadlineTables::summaryOf(event.after)}};
    case History::Action::DeadlineDeleted:
        return {{QStringLiteral("Prazo"), DeadlineTables::summaryOf(event.before), QString()}};
    case History::Action::DeadlineDone:
        return {{deadline, QStringLiteral("em aberto"),
                 QStringLiteral("concluído em ") +
                     DeadlineTables::shownValue(QStringLiteral("concluido_em"),
                                                event.after.value(QStringLiteral("concluido_em")))}};
    default:
        break;
    }
    QList<QStringList> lines;
    QStringList fields = event.after.keys() + event.before.keys();
    fields.removeDuplicates();
    for (const QString& field : fields) {
        const QString before = event.before.value(field);
        const QString after = event.after.value(field);
        if (field == u"prazo" || before == after)
            continue;
        lines.append({deadline + QStringLiteral(": ") + DeadlineTables::fieldTitle(field),
                      DeadlineTables::shownValue(field, before), DeadlineTables::shownValue(field, after)});
    }
    if (lines.isEmpty())
        lines.append({deadline, QString(), QString()});
    return lines;
}

// One line per field an event holds; an event without fields is one line.
void HistoryWindow::fillRecordHistory(qint64 code) {
    m_events.removeRows(0, m_events.rowCount());
    if (code <= 0)
        return;
    for (const History::Event& event : History::ofRecord(m_data->ADOConnection1->database(), code)) {
        if (event.action == History::Action::MovementsSeen) {
            // A line for each movement of the case marked seen.
            for (const QString& line :
                 event.after.value(QStringLiteral("lidos")).split(u'\n', Qt::SkipEmptyParts))
                m_events.appendRow(
                    row({shownTime(event.when), event.station, event.user, History::actionName(event.action),
                         QStringLiteral("Andamento"), QString(), line}));
            continue;
        }
        if (History::isDeadlineAction(event.action)) {
            for (const QStringList& line : deadlineLines(event))
                m_events.appendRow(
                    row({shownTime(event.when), event.station, event.user, History::actionName(event.action),
                         line[0], oneLine(line[1]), oneLine(line[2])}));
            continue;
        }
        QStringList fields = event.after.keys() + event.before.keys();
        fields.removeDuplicates();
        if (fields.isEmpty())
            fields << QString();
        for (const QString& field : fields)
            m_events.appendRow(
                row({shownTime(event.when), event.station, event.user, History::actionName(event.action),
                     field.isEmpty() ? QString() : fieldTitle(field), oneLine(event.before.value(field)),
                     oneLine(event.after.value(field))}));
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
