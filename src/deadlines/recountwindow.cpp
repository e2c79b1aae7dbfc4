#include "recountwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/recordreader.h"

#include <QHeaderView>
#include <QLocale>

namespace {

// Case number and lawyer of a record, as the list's last columns show them.
const QList<int>& recordColumns() {
    static const QList<int> columns = {Columns::indexOf(QStringLiteral("AGE_PROC")),
                                       Columns::indexOf(QStringLiteral("AGE_ADV"))};
    return columns;
}

} // namespace

RecountWindow::RecountWindow(const Clock& clock, TitleCatalogue::TitleLookup titles, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock), m_titles(std::move(titles)) {
    // Nothing else is done until the user says whether the new dates stay.
    setWindowModality(Qt::ApplicationModal);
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
    closeOnEscape(ui.BtnCancelar);
    connect(ui.BtnImprimirRecontagem, &QPushButton::clicked, this,
            &RecountWindow::BtnImprimirRecontagemClick);
    connect(ui.BtnSalvarPDFRecontagem, &QPushButton::clicked, this,
            &RecountWindow::BtnSalvarPDFRecontagemClick);
}

QStringList RecountWindow::titles() const {
    return {QStringLiteral("Registro"), QStringLiteral("Prazo"), QStringLiteral("Vencimento"),
            DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label014"))),
            DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label018")))};
}

QStringList RecountWindow::cells(const DeadlineRecount::Item& item) const {
    const QStringList record = m_records.value(item.deadline.code);
    return {QStringLiteral("%1 — %2").arg(item.deadline.code).arg(item.recordName), item.deadline.description,
            QStringLiteral("%1 → %2").arg(dateWithWeekday(item.deadline.due), dateWithWeekday(item.newDue)),
            record.value(0), record.value(1).simplified()};
}

void RecountWindow::readCaseNumbers() {
    m_records.clear();
    QVector<qint64> codes;
    for (const DeadlineRecount::Item& item : m_recount.moved)
        if (!codes.contains(item.deadline.code))
            codes << item.deadline.code;
    if (!m_data || codes.isEmpty())
        return;
    try {
        const StoredRows rows =
            readRecords(m_data->ADOConnection1->database(), std::span<const qint64>(codes), recordColumns());
        for (qsizetype row = 0; row < codes.size(); ++row)
            if (rows.present(row))
                m_records.insert(codes[row], rows.texts(row));
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void RecountWindow::showRecount(const DeadlineRecount::Recount& recount) {
    m_recount = recount;
    m_kept.clear();
    readCaseNumbers();
    m_rows.clear();
    m_rows.setHorizontalHeaderLabels(titles());
    for (const DeadlineRecount::Item& item : recount.moved) {
        QList<QStandardItem*> row;
        for (const QString& text : cells(item)) {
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
    ui.BtnConfirmar->show();
    ui.BtnCancelar->setText(QStringLiteral("Cancelar"));
    ui.BtnCancelar->setToolTip(QStringLiteral("Os prazos ficam com os vencimentos que tinham"));
    ui.GridRecontados->resizeColumnsToContents();
    show();
    raise();
    activateWindow();
}

// The new dates kept, the window says how many and stays, for the list to be printed.
void RecountWindow::BtnConfirmarClick() {
    DeadlineStore store(m_data->ADOConnection1->database(), m_clock);
    DeadlineRecount::Applied applied;
    try {
        applied = DeadlineRecount::apply(store, m_recount.moved, m_recount.reason);
    } catch (const AppError& error) {
        Dialogs::error(this, QStringLiteral("Os novos vencimentos não foram gravados: ") + error.message());
        return;
    }
    QList<qint64> codes;
    for (const DeadlineRecount::Item& item : m_recount.moved)
        if (!codes.contains(item.deadline.code))
            codes << item.deadline.code;
    m_kept =
        (applied.kept == 1 ? QStringLiteral("1 vencimento gravado")
                           : QStringLiteral("%L1 vencimentos gravados").arg(applied.kept)) +
        QStringLiteral(" em %1.").arg(QLocale().toString(m_clock.now(), QStringLiteral("dd/MM/yyyy HH:mm")));
    if (!applied.changedElsewhere.isEmpty())
        m_kept +=
            QStringLiteral(" Alterados em outra estação depois da recontagem, ficaram como estavam: %1.")
                .arg(applied.changedElsewhere.join(QStringLiteral("; ")));
    ui.LabelMotivo->setText(
        QStringLiteral("%1 Com o %2. Imprima a lista ou salve-a em PDF para avisar os advogados.")
            .arg(m_kept, m_recount.reason));
    ui.BtnConfirmar->hide();
    ui.BtnCancelar->setText(QStringLiteral("Fechar"));
    ui.BtnCancelar->setToolTip(QString());
    emit recountKept(codes);
}

void RecountWindow::BtnCancelarClick() {
    hide();
    m_recount = {};
    m_kept.clear();
}

DeadlinePrinting::Document RecountWindow::document() const {
    DeadlinePrinting::Document made;
    made.heading.office = m_officeName ? m_officeName().simplified() : QString();
    made.heading.title = QStringLiteral("Prazos recontados");
    QStringList lines{QStringLiteral("Com o %1.").arg(m_recount.reason)};
    lines << (m_kept.isEmpty() ? QStringLiteral("%L1 prazo(s) com novo vencimento, ainda não gravado(s).")
                                     .arg(m_recount.moved.size())
                               : m_kept);
    made.heading.header = lines.join(u'\n');
    made.heading.printed = m_clock.now();
    made.titles = titles();
    made.title = QStringLiteral("Prazos recontados");
    QList<QStringList> rows;
    for (const DeadlineRecount::Item& item : m_recount.moved)
        rows << cells(item);
    made.rows = DeadlinePrinting::rowsOf(rows);
    return made;
}

QString RecountWindow::pdfName() const {
    return QStringLiteral("Prazos recontados - %1.pdf").arg(m_clock.today().toString(u"dd-MM-yyyy"));
}

void RecountWindow::BtnImprimirRecontagemClick() {
    DeadlinePrinting::print(this, pdfName(), [this] { return document(); });
}

void RecountWindow::BtnSalvarPDFRecontagemClick() {
    DeadlinePrinting::savePdf(this, pdfName(), [this] { return document(); });
}
