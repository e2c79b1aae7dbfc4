#include "recordchooser.h"

#include "common/apperror.h"
#include "common/dialogs.h"

#include <QHeaderView>
#include <QShortcut>
#include <QTimer>

namespace {

// Typing pauses this long before the records are looked up again.
constexpr int kTypingPause = 150;

} // namespace

RecordChooser::RecordChooser(Finder finder, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_finder(std::move(finder)), m_typing(new QTimer(this)) {
    setWindowModality(Qt::WindowModal);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPause);
    ui.GridRegistros->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui.GridRegistros->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui.GridRegistros->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(m_typing, &QTimer::timeout, this, &RecordChooser::search);
    connect(ui.EditProcurarRegistro, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    // Enter links the record chosen, once the records of what was typed are shown.
    connect(ui.EditProcurarRegistro, &QLineEdit::returnPressed, this, [this] {
        if (m_typing->isActive())
            search();
        else
            BtnConfirmarVinculoClick();
    });
    connect(ui.GridRegistros, &QTableWidget::cellDoubleClicked, this,
            &RecordChooser::BtnConfirmarVinculoClick);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), ui.GridRegistros, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this, &RecordChooser::BtnConfirmarVinculoClick);
    connect(ui.BtnConfirmarVinculo, &QPushButton::clicked, this, &RecordChooser::BtnConfirmarVinculoClick);
    connect(ui.BtnCancelarVinculo, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnCancelarVinculo);
}

void RecordChooser::choose(qint64 publicationId, const QString& description, const QString& typed) {
    m_publication = publicationId;
    ui.LabelPublicacao->setText(description);
    ui.EditProcurarRegistro->setText(typed);
    show();
    raise();
    activateWindow();
    ui.EditProcurarRegistro->setFocus();
    ui.EditProcurarRegistro->selectAll();
    search();
}

void RecordChooser::search() {
    m_typing->stop();
    try {
        m_found = m_finder(ui.EditProcurarRegistro->text());
    } catch (const AppError& error) {
        m_found.clear();
        Dialogs::error(this, error.message());
    }
    QTableWidget* grid = ui.GridRegistros;
    grid->setRowCount(int(m_found.size()));
    for (int row = 0; row < m_found.size(); ++row) {
        const PublicationStore::FoundRecord& record = m_found[row];
        grid->setItem(row, 0, new QTableWidgetItem(QString::number(record.code)));
        grid->setItem(row, 1, new QTableWidgetItem(record.name));
        grid->setItem(row, 2, new QTableWidgetItem(record.caseNumber));
        grid->setItem(row, 3, new QTableWidgetItem(record.division));
    }
    if (!m_found.isEmpty())
        grid->selectRow(0);
    ui.LabelEncontrados->setText(
        ui.EditProcurarRegistro->text().trimmed().isEmpty() ? QString()
        : m_found.size() >= kShown
            ? QStringLiteral("Os primeiros %1 registros; digite mais para restringir.").arg(kShown)
            : QStringLiteral("%L1 registro(s)").arg(m_found.size()));
}

void RecordChooser::BtnConfirmarVinculoClick() {
    const int row = ui.GridRegistros->currentRow();
    if (row < 0 || row >= m_found.size()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o registro da publicação."));
        return;
    }
    hide();
    emit recordChosen(m_publication, m_found[row].code);
}
