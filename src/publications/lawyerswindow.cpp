#include "lawyerswindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"

#include <QHeaderView>
#include <QShortcut>

LawyersWindow::LawyersWindow(QWidget* parent) : FormWindow(parent, Qt::Window) {
    ui.ComboUFOAB->addItem(QString());
    ui.ComboUFOAB->addItems(OabRegistration::states());
    ui.GridAdvogados->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui.GridAdvogados->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    connect(ui.BtnIncluirAdvogado, &QPushButton::clicked, this, &LawyersWindow::BtnIncluirAdvogadoClick);
    connect(ui.BtnExcluirAdvogado, &QPushButton::clicked, this, &LawyersWindow::BtnExcluirAdvogadoClick);
    // Enter in any of the new lawyer's fields includes the lawyer, as the button does.
    for (QLineEdit* field : {ui.EditNomeAdvogado, ui.EditOAB})
        connect(field, &QLineEdit::returnPressed, this, &LawyersWindow::BtnIncluirAdvogadoClick);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), ui.ComboUFOAB, nullptr, nullptr, Qt::WidgetShortcut),
                &QShortcut::activated, this, &LawyersWindow::BtnIncluirAdvogadoClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFechar);
    centreOnScreen();
}

void LawyersWindow::attachData(DataModule* dataModule) {
    m_data = dataModule;
}

bool LawyersWindow::baseOpen() {
    if (m_data && m_data->ADOConnection1->connected())
        return true;
    Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
    return false;
}

void LawyersWindow::open() {
    show();
    raise();
    activateWindow();
    if (!baseOpen() || !reload())
        return;
    // A new lawyer is most often of the state the office's lawyers are.
    if (ui.ComboUFOAB->currentText().isEmpty() && !m_lawyers.isEmpty())
        ui.ComboUFOAB->setCurrentText(m_lawyers.first().lawyer.oab.state);
    ui.EditNomeAdvogado->setFocus();
}

bool LawyersWindow::reload() {
    try {
        m_lawyers = OfficeLawyers::all(m_data->ADOConnection1->database());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return false;
    }
    QTableWidget* grid = ui.GridAdvogados;
    grid->setRowCount(int(m_lawyers.size()));
    for (int row = 0; row < m_lawyers.size(); ++row) {
        const OfficeLawyers::Stored& stored = m_lawyers[row];
        grid->setItem(row, 0, new QTableWidgetItem(stored.lawyer.name));
        grid->setItem(row, 1, new QTableWidgetItem(stored.lawyer.oab.text()));
        grid->setItem(row, 2,
                      new QTableWidgetItem(stored.fetchedThrough.isValid()
                                               ? stored.fetchedThrough.toString(QStringLiteral("dd/MM/yyyy"))
                                               : QStringLiteral("ainda não buscadas")));
    }
    ui.BtnExcluirAdvogado->setEnabled(!m_lawyers.isEmpty());
    return true;
}

void LawyersWindow::BtnIncluirAdvogadoClick() {
    if (!baseOpen())
        return;
    qint64 id = 0;
    try {
        id = OfficeLawyers::add(m_data->ADOConnection1->database(), ui.EditNomeAdvogado->text(),
                                ui.EditOAB->text(), ui.ComboUFOAB->currentText());
    } catch (const AppError& error) {
        Dialogs::message(this, error.message());
        return;
    }
    ui.EditNomeAdvogado->clear();
    ui.EditOAB->clear();
    reload();
    for (int row = 0; row < m_lawyers.size(); ++row)
        if (m_lawyers[row].id == id)
            ui.GridAdvogados->selectRow(row);
    ui.EditNomeAdvogado->setFocus();
    emit lawyersChanged();
}

void LawyersWindow::BtnExcluirAdvogadoClick() {
    const int row = ui.GridAdvogados->currentRow();
    if (row < 0 || row >= m_lawyers.size()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o advogado a excluir."));
        return;
    }
    const OfficeLawyers::Stored stored = m_lawyers[row];
    if (!Dialogs::confirm(
            this, QStringLiteral("Excluir %1 (OAB %2) dos advogados do escritório? As publicações já "
                                 "buscadas continuam guardadas; as novas dele não serão mais buscadas.")
                      .arg(stored.lawyer.name, stored.lawyer.oab.text())))
        return;
    if (!baseOpen())
        return;
    try {
        OfficeLawyers::remove(m_data->ADOConnection1->database(), stored.id);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    reload();
    emit lawyersChanged();
}
