#include "recountwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"

#include <QHeaderView>

RecountWindow::RecountWindow(const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock) {
    // Nothing else is done until the user says whether the new dates stay.
    setWindowModality(Qt::ApplicationModal);
    m_rows.setHorizontalHeaderLabels(
        {QStringLiteral("Registro"), QStringLiteral("Prazo"), QStringLiteral("Vencimento")});
    ui.GridRecontados->setModel(&m_rows);
    ui.GridRecontados->verticalHeader()->hide();
    ui.GridRecontados->verticalHeader()->setDefaultSectionSize(ui.GridRecontados->fontMetrics().height() + 6);
    ui.GridRecontados->horizontalHeader()->setStretchLastSection(true);
    // A record's name as long as any: its column no wider than a column may be, the whole
    // name in the cell's tooltip.
    ui.GridRecontados->horizontalHeader()->setMaximumSectionSize(400);
    ui.LabelMotivo->setTextFormat(Qt::PlainText);
    connect(ui.BtnConfirmar, &QPushButton::clicked, this, &RecountWindow::BtnConfirmarClick);
    connect(ui.BtnCancelar, &QPushButton::clicked, this, &RecountWindow::BtnCancelarClick);
}

void RecountWindow::showRecount(const DeadlineRecount::Recount& recount) {
    m_recount = recount;
    m_rows.removeRows(0, m_rows.rowCount());
    for (const DeadlineRecount::Item& item : recount.moved) {
        const QString record = QStringLiteral("%1 — %2").arg(item.deadline.code).arg(item.recordName);
        const QString due =
            QStringLiteral("%1 → %2").arg(dateWithWeekday(item.deadline.due), dateWithWeekday(item.newDue));
        QList<QStandardItem*> row;
        for (const QString& text : {record, item.deadline.description, due}) {
            auto* cell = new QStandardItem(text);
            cell->setToolTip(text);
            row << cell;
        }
        m_rows.appendRow(row);
    }
    const QString which = recount.moved.size() == 1
                              ? QStringLiteral("deste prazo em aberto")
                              : QStringLiteral("destes %L1 prazos em aberto").arg(recount.moved.size());
    ui.LabelMotivo->setText(QStringLiteral("Com o %1, muda o vencimento %2. \"Confirmar\" grava os novos "
                                           "vencimentos; \"Cancelar\" deixa os prazos como estão.")
                                .arg(recount.reason, which));
    ui.GridRecontados->resizeColumnsToContents();
    show();
    raise();
    activateWindow();
}

void RecountWindow::BtnConfirmarClick() {
    DeadlineStore store(m_data->ADOConnection1->database(), m_clock);
    DeadlineRecount::Applied applied;
    try {
        applied = DeadlineRecount::apply(store, m_recount.moved, m_recount.reason);
    } catch (const AppError& error) {
        Dialogs::error(this, QStringLiteral("Os novos vencimentos não foram gravados: ") + error.message());
        return;
    }
    hide();
    QList<qint64> codes;
    for (const DeadlineRecount::Item& item : m_recount.moved)
        if (!codes.contains(item.deadline.code))
            codes << item.deadline.code;
    m_recount = {};
    if (!applied.changedElsewhere.isEmpty())
        Dialogs::message(this,
                         QStringLiteral("%L1 prazo(s) recontado(s). Estes foram alterados em outra estação "
                                        "depois da recontagem e ficaram como estavam:\n\n%2")
                             .arg(applied.kept)
                             .arg(applied.changedElsewhere.join(u'\n')));
    emit recountKept(codes);
}

void RecountWindow::BtnCancelarClick() {
    m_recount = {};
    hide();
}
