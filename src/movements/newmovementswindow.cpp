#include "newmovementswindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "deadlines/weeklist.h"
#include "movementsmodel.h"
#include "publications/officelawyers.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

const QString kEveryLawyer = QStringLiteral("Todos");
const QString kNoOfficeLawyer = QStringLiteral("Sem advogado do escritório");
// The most lines listed; the others wait until these are seen.
constexpr int kMostListed = 5000;

} // namespace

NewMovementsWindow::NewMovementsWindow(const Clock& clock, MovementsService* movements, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock), m_movements(movements),
      m_model(new MovementsModel(MovementsModel::Kind::Unseen, this)) {
    ui.GridAndamentosNovos->setModel(m_model);
    QHeaderView* header = ui.GridAndamentosNovos->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(MovementsModel::Record, 180);
    header->resizeSection(MovementsModel::CaseNumber, 180);
    header->resizeSection(MovementsModel::UnseenWhen, 120);
    header->resizeSection(MovementsModel::UnseenName, 250);
    header->resizeSection(MovementsModel::Court, 80);
    header->setStretchLastSection(true);
    ui.GridAndamentosNovos->verticalHeader()->hide();
    ui.ComboAdvogado->addItem(kEveryLawyer);
    showChecking(false);

    connect(ui.BtnBuscarAndamentos, &QPushButton::clicked, this,
            &NewMovementsWindow::BtnBuscarAndamentosClick);
    connect(ui.BtnCancelarAndamentos, &QPushButton::clicked, this,
            &NewMovementsWindow::BtnCancelarAndamentosClick);
    connect(ui.BtnMarcarLidos, &QPushButton::clicked, this, &NewMovementsWindow::BtnMarcarLidosClick);
    connect(ui.BtnVerAndamentos, &QPushButton::clicked, this, &NewMovementsWindow::BtnVerAndamentosClick);
    connect(ui.BtnFecharAndamentosNovos, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFecharAndamentosNovos);
    connect(ui.ComboAdvogado, &QComboBox::currentIndexChanged, this, &NewMovementsWindow::reloadList);
    connect(ui.GridAndamentosNovos, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit movementsRequested(m_model->at(index.row()).movement.record);
    });
    connect(ui.CheckAndamentosAutomatico, &QCheckBox::toggled, this, [this](bool on) {
        try {
            m_movements->setDaily(on);
        } catch (const AppError& error) {
            Dialogs::error(this, error.message());
        }
    });
    connect(m_movements, &MovementsService::started, this, &NewMovementsWindow::checkStarted);
    connect(m_movements, &MovementsService::progress, this, &NewMovementsWindow::checkProgress);
    connect(m_movements, &MovementsService::waiting, this,
            [this](int, const QString& why) { ui.LabelBuscaAndamentosNovos->setText(why); });
    connect(m_movements, &MovementsService::finished, this, &NewMovementsWindow::checkFinished);
    centreOnScreen();
}

Database NewMovementsWindow::database() const {
    return m_data->ADOConnection1->database();
}

bool NewMovementsWindow::baseOpen(bool quietly) {
    if (m_data && m_data->ADOConnection1->connected())
        return true;
    if (!quietly)
        Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
    return false;
}

void NewMovementsWindow::startUp() {
    const QSignalBlocker quiet(ui.CheckAndamentosAutomatico);
    ui.CheckAndamentosAutomatico->setChecked(m_movements->daily());
}

void NewMovementsWindow::open() {
    show();
    raise();
    activateWindow();
    if (!baseOpen())
        return;
    readLawyers();
    reloadList();
}

void NewMovementsWindow::refresh() {
    if (isVisible() && baseOpen(true))
        reloadList();
}

// "Todos", each of the office's lawyers and the records naming none of them; in an office
// that has not listed its lawyers, each lawyer the records name.
void NewMovementsWindow::readLawyers() {
    QStringList names;
    try {
        const Database db = database();
        m_officeLawyers.clear();
        for (const OfficeLawyer& lawyer : OfficeLawyers::lawyers(db))
            m_officeLawyers << lawyer.name;
        names = m_officeLawyers.isEmpty() ? WeekList::lawyers(db) : m_officeLawyers;
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    const QString chosen = ui.ComboAdvogado->currentText();
    const QSignalBlocker quiet(ui.ComboAdvogado);
    ui.ComboAdvogado->clear();
    ui.ComboAdvogado->addItem(kEveryLawyer);
    ui.ComboAdvogado->addItems(names);
    if (!m_officeLawyers.isEmpty())
        ui.ComboAdvogado->addItem(kNoOfficeLawyer);
    ui.ComboAdvogado->setCurrentIndex(std::max(0, ui.ComboAdvogado->findText(chosen)));
}

LawyerNames::Choice NewMovementsWindow::lawyerChoice() const {
    if (ui.ComboAdvogado->currentIndex() <= 0)
        return LawyerNames::Choice::everyone();
    if (ui.ComboAdvogado->currentText() == kNoOfficeLawyer && !m_officeLawyers.isEmpty())
        return LawyerNames::Choice::noneOf(m_officeLawyers);
    return LawyerNames::Choice::lawyer(ui.ComboAdvogado->currentText());
}

void NewMovementsWindow::reloadList() {
    if (!baseOpen(true))
        return;
    const QList<qint64> chosen = chosenIds();
    int more = 0;
    QList<MovementStore::Unseen> rows;
    try {
        rows = MovementStore::unseen(database(), lawyerChoice(), kMostListed, &more);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    m_model->setRows(std::move(rows));
    QString count = QStringLiteral("%L1 andamento(s) novo(s)").arg(m_model->rowCount() + more);
    if (more > 0)
        count += QStringLiteral(", os %L1 mais recentes na lista").arg(m_model->rowCount());
    ui.LabelContagemAndamentos->setText(count);
    for (const qint64 id : chosen)
        if (const int row = m_model->rowOf(id); row >= 0)
            ui.GridAndamentosNovos->selectionModel()->select(
                m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<qint64> NewMovementsWindow::chosenIds() const {
    QList<qint64> ids;
    for (const QModelIndex& index : ui.GridAndamentosNovos->selectionModel()->selectedRows())
        ids << m_model->at(index.row()).movement.id;
    return ids;
}

void NewMovementsWindow::BtnMarcarLidosClick() {
    if (!baseOpen())
        return;
    QList<qint64> ids = chosenIds();
    if (ids.isEmpty()) {
        if (m_model->rowCount() == 0)
            return;
        if (Dialogs::ask(
                this,
                QStringLiteral("Nenhum andamento foi escolhido. Marcar como lidos todos os %L1 da lista?")
                    .arg(m_model->rowCount()),
                QStringLiteral("Marcar como lidos"), Dialogs::Icon::Question,
                {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No) != Dialogs::Button::Yes)
            return;
        for (int row = 0; row < m_model->rowCount(); ++row)
            ids << m_model->at(row).movement.id;
    }
    try {
        MovementStore::markSeen(database(), ids, m_clock.now());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    reloadList();
}

void NewMovementsWindow::BtnVerAndamentosClick() {
    const QModelIndexList rows = ui.GridAndamentosNovos->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista um andamento do registro."));
        return;
    }
    emit movementsRequested(m_model->at(rows.first().row()).movement.record);
}

void NewMovementsWindow::BtnBuscarAndamentosClick() {
    if (!baseOpen() || m_movements->busy())
        return;
    try {
        if (const QString refused = m_movements->checkNow(); !refused.isEmpty())
            Dialogs::message(this, refused);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void NewMovementsWindow::BtnCancelarAndamentosClick() {
    m_movements->cancel();
}

void NewMovementsWindow::checkStarted() {
    ui.BarraAndamentos->setRange(0, 0);
    ui.LabelBuscaAndamentosNovos->setText(QStringLiteral("Consultando o DataJud…"));
    showChecking(true);
}

void NewMovementsWindow::checkProgress(int done, int total) {
    ui.BarraAndamentos->setRange(0, std::max(1, total));
    ui.BarraAndamentos->setValue(done);
    ui.LabelBuscaAndamentosNovos->setText(QStringLiteral("Consultando o DataJud: processo %L1 de %L2.")
                                              .arg(std::min(done + 1, total))
                                              .arg(total));
}

void NewMovementsWindow::showChecking(bool checking) {
    ui.BarraAndamentos->setVisible(checking);
    ui.BtnCancelarAndamentos->setVisible(checking);
    ui.BtnBuscarAndamentos->setEnabled(!checking);
    if (!checking)
        ui.LabelBuscaAndamentosNovos->setText(m_movements->lastLine());
}

void NewMovementsWindow::checkFinished(const MovementCheckResult& result, bool automatic,
                                       const QString& summary) {
    showChecking(false);
    refresh();
    if (!automatic && result.outcome != DatajudRun::Outcome::Cancelled)
        Dialogs::message(isVisible() ? static_cast<QWidget*>(this) : QApplication::activeWindow(), summary);
}
