#include "entrysheetwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "courts/courtcalendar.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "register/dateedits.h"

#include <QHeaderView>

EntrySheetWindow::EntrySheetWindow(const Clock& clock, TitleCatalogue::TitleLookup titles, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock), m_titles(std::move(titles)) {
    ui.GridPrazosLancados->setModel(&m_rows);
    ui.GridPrazosLancados->verticalHeader()->hide();
    ui.GridPrazosLancados->verticalHeader()->setDefaultSectionSize(
        ui.GridPrazosLancados->fontMetrics().height() + 6);
    ui.GridPrazosLancados->horizontalHeader()->setStretchLastSection(true);
    ui.LabelTotalLancados->setTextFormat(Qt::PlainText);
    auto* dates = new DateEdits(this);
    dates->add(ui.EditDia, {u'/', false, 10, false});
    connect(dates, &DateEdits::errorOccurred, this,
            [this](const QString& message) { Dialogs::error(this, message); });
    connect(ui.EditDia, &QLineEdit::textChanged, this, [this] {
        if (day().isValid())
            refresh();
    });
    connect(ui.BtnDiaAnterior, &QToolButton::clicked, this,
            [this] { showDay(day().isValid() ? day().addDays(-1) : m_clock.today()); });
    connect(ui.BtnDiaSeguinte, &QToolButton::clicked, this,
            [this] { showDay(day().isValid() ? day().addDays(1) : m_clock.today()); });
    connect(ui.GridPrazosLancados, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= m_entries.size())
            return;
        const EntrySheet::Entry& entry = m_entries[index.row()];
        if (!entry.recordPresent) {
            Dialogs::message(this,
                             QStringLiteral("O registro deste prazo foi excluído. Ele pode ser restaurado "
                                            "pelo Histórico, e volta com os seus prazos."));
            return;
        }
        emit recordRequested(entry.code);
    });
    connect(ui.BtnImprimirLancados, &QPushButton::clicked, this, &EntrySheetWindow::BtnImprimirLancadosClick);
    connect(ui.BtnSalvarPDFLancados, &QPushButton::clicked, this,
            &EntrySheetWindow::BtnSalvarPDFLancadosClick);
    connect(ui.BtnFecharLancados, &QPushButton::clicked, this, &QWidget::close);
    closeOnEscape(ui.BtnFecharLancados);
    centreOnScreen();
}

QDate EntrySheetWindow::day() const {
    return QDate::fromString(ui.EditDia->text().trimmed(), u"dd/MM/yyyy");
}

QStringList EntrySheetWindow::titles() const {
    return EntrySheet::titles(DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label000"))),
                              DeadlinePrinting::columnTitle(m_titles(QStringLiteral("Label014"))));
}

void EntrySheetWindow::open() {
    show();
    raise();
    activateWindow();
    showDay(m_clock.today());
}

void EntrySheetWindow::showDay(QDate shown) {
    const QString text = shown.toString(u"dd/MM/yyyy");
    if (ui.EditDia->text() == text)
        refresh();
    else
        ui.EditDia->setText(text);
}

void EntrySheetWindow::refresh() {
    if (!isVisible() || !m_data || !m_data->ADOConnection1->connected())
        return;
    const QDate shown = day();
    try {
        m_entries = shown.isValid() ? EntrySheet::ofDay(m_data->ADOConnection1->database(), shown)
                                    : QList<EntrySheet::Entry>();
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    m_rows.clear();
    m_rows.setHorizontalHeaderLabels(titles());
    for (const EntrySheet::Entry& entry : m_entries) {
        QList<QStandardItem*> items;
        for (const QString& text : EntrySheet::cells(entry)) {
            auto* item = new QStandardItem(text);
            item->setToolTip(text);
            items << item;
        }
        m_rows.appendRow(items);
    }
    ui.GridPrazosLancados->resizeColumnsToContents();
    setWindowTitle(QStringLiteral("Prazos lançados — %1").arg(dateWithWeekday(shown)));
    ui.LabelTotalLancados->setText(shown.isValid()
                                       ? QStringLiteral("%L1 lançamento(s) e alteração(ões) em %2")
                                             .arg(m_entries.size())
                                             .arg(dateWithWeekday(shown))
                                       : QStringLiteral("Informe o dia (dd/mm/aaaa)."));
}

DeadlinePrinting::Document EntrySheetWindow::document() const {
    DeadlinePrinting::Document made;
    made.heading.office = m_officeName ? m_officeName().simplified() : QString();
    made.heading.title = QStringLiteral("Prazos lançados em %1").arg(dateWithWeekday(day()));
    made.heading.header = QStringLiteral("%L1 lançamento(s) e alteração(ões), na ordem em que foram feitos")
                              .arg(m_entries.size());
    made.heading.printed = m_clock.now();
    made.titles = titles();
    made.title = QStringLiteral("Prazos lançados em %1").arg(day().toString(u"dd/MM/yyyy"));
    QList<QStringList> rows;
    for (const EntrySheet::Entry& entry : m_entries)
        rows << EntrySheet::cells(entry);
    made.rows = DeadlinePrinting::rowsOf(rows);
    return made;
}

QString EntrySheetWindow::pdfName() const {
    return QStringLiteral("Prazos lançados - %1.pdf").arg(day().toString(u"dd-MM-yyyy"));
}

void EntrySheetWindow::BtnImprimirLancadosClick() {
    if (!day().isValid()) {
        Dialogs::message(this, QStringLiteral("Informe o dia (dd/mm/aaaa)."));
        return;
    }
    DeadlinePrinting::print(this, pdfName(), [this] { return document(); });
}

void EntrySheetWindow::BtnSalvarPDFLancadosClick() {
    if (!day().isValid()) {
        Dialogs::message(this, QStringLiteral("Informe o dia (dd/mm/aaaa)."));
        return;
    }
    DeadlinePrinting::savePdf(this, pdfName(), [this] { return document(); });
}
