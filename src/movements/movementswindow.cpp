#include "movementswindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "datajudsettings.h"
#include "movementsmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

MovementsWindow::MovementsWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_folders(folders), m_clock(clock),
      m_model(new MovementsModel(MovementsModel::Kind::OfRecord, this)) {
    ui.GridAndamentos->setModel(m_model);
    QHeaderView* header = ui.GridAndamentos->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(MovementsModel::When, 120);
    header->resizeSection(MovementsModel::Name, 230);
    header->resizeSection(MovementsModel::Complements, 200);
    header->resizeSection(MovementsModel::Division, 180);
    header->resizeSection(MovementsModel::Instance, 70);
    header->setStretchLastSection(true);
    ui.GridAndamentos->verticalHeader()->hide();
    m_check.setClock(clock);

    connect(ui.BtnAtualizarAndamentos, &QPushButton::clicked, this,
            &MovementsWindow::BtnAtualizarAndamentosClick);
    connect(ui.BtnCompletarRegistro, &QPushButton::clicked, this,
            &MovementsWindow::BtnCompletarRegistroClick);
    connect(ui.BtnLancarPrazoAndamento, &QPushButton::clicked, this,
            &MovementsWindow::BtnLancarPrazoAndamentoClick);
    connect(ui.BtnFecharAndamentos, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFecharAndamentos);
    connect(ui.GridAndamentos->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MovementsWindow::updateButtons);
    connect(&m_check, &MovementCheck::waiting, this,
            [this](int, const QString& why) { ui.LabelBuscaAndamentos->setText(why); });
    connect(&m_check, &MovementCheck::finished, this, &MovementsWindow::checkFinished);
    updateButtons();
    centreOnScreen();
}

Database MovementsWindow::database() const {
    return m_data->ADOConnection1->database();
}

bool MovementsWindow::baseOpen() {
    if (m_data && m_data->ADOConnection1->connected())
        return true;
    Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
    return false;
}

QString MovementsWindow::summaryText(const std::optional<MovementStore::CaseSummary>& summary,
                                     int movements) {
    QStringList lines;
    if (!summary || !summary->askedAt.isValid()) {
        lines << QStringLiteral("Este processo ainda não foi consultado no DataJud.");
    } else {
        QString asked =
            QStringLiteral("Consultado no DataJud em %1").arg(Movement::shownTime(summary->askedAt));
        if (summary->failure.isEmpty() && summary->answeredAt.isValid())
            asked += summary->hits == 0 ? QStringLiteral(": o DataJud ainda não tem este processo.")
                                        : QStringLiteral(": %L1 andamento(s).").arg(movements);
        else
            asked += QStringLiteral(", sem resposta: ") + summary->failure.section(u'\n', 0, 0);
        lines << asked;
        if (!summary->failure.isEmpty() && summary->answeredAt.isValid())
            lines << QStringLiteral("Última resposta em %1.").arg(Movement::shownTime(summary->answeredAt));
        QStringList described;
        if (!summary->className.isEmpty())
            described << QStringLiteral("Classe: ") + summary->className;
        if (!summary->subjects.isEmpty())
            described << QStringLiteral("Assuntos: ") + summary->subjects.join(QStringLiteral("; "));
        if (!summary->division.isEmpty())
            described << QStringLiteral("Órgão julgador: ") + summary->division;
        if (!summary->instances.isEmpty())
            described << QStringLiteral("Instâncias: ") + summary->instances.join(QStringLiteral(", "));
        if (!described.isEmpty())
            lines << described.join(QStringLiteral(" · "));
        if (summary->updatedAt.isValid())
            lines << QStringLiteral("Atualizado pelo tribunal no DataJud em %1.")
                         .arg(Movement::shownTime(summary->updatedAt));
        if (summary->setAsideTotal > 0) {
            constexpr int kShown = 5;
            QString setAside =
                QStringLiteral("Postos de lado na última consulta, por virem malformados: %1 (%2)")
                    .arg(summary->setAsideTotal)
                    .arg(summary->setAside.mid(0, kShown).join(QStringLiteral("; ")));
            if (summary->setAsideTotal > kShown)
                setAside += QStringLiteral("; e mais %1").arg(summary->setAsideTotal - kShown);
            lines << setAside + u'.';
        }
    }
    lines << QStringLiteral(
        "O DataJud recebe os andamentos dos tribunais com alguns dias de atraso: confira no site do "
        "tribunal o que for urgente.");
    return lines.join(u'\n');
}

void MovementsWindow::showFor(qint64 code) {
    m_code = code;
    show();
    raise();
    activateWindow();
    if (baseOpen())
        load();
}

void MovementsWindow::refresh() {
    if (isVisible() && m_code > 0 && m_data && m_data->ADOConnection1->connected())
        load();
}

void MovementsWindow::load() {
    try {
        const Database db = database();
        const MovementStore::Completion fields = MovementStore::recordFields(db, m_code);
        setWindowTitle(fields.found ? QStringLiteral("Andamentos - %1").arg(fields.name)
                                    : QStringLiteral("Andamentos"));
        const QList<MovementStore::Listed> movements = MovementStore::ofRecord(db, m_code);
        m_model->setRows(movements);
        ui.LabelAndamentos->setText(summaryText(MovementStore::summaryOf(db, m_code), int(movements.size())));
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    updateButtons();
}

void MovementsWindow::updateButtons() {
    const bool checking = m_check.busy();
    ui.BtnAtualizarAndamentos->setEnabled(!checking && m_code > 0);
    ui.BtnCompletarRegistro->setEnabled(!checking && m_code > 0);
    ui.BtnLancarPrazoAndamento->setEnabled(ui.GridAndamentos->selectionModel()->hasSelection());
}

void MovementsWindow::BtnAtualizarAndamentosClick() {
    if (!baseOpen() || m_check.busy())
        return;
    try {
        m_check.client().setSettings(DatajudSettings::read(m_folders.meudir));
        const MovementStore::Plan plan = MovementStore::plan(database(), {m_code});
        if (plan.queries.isEmpty()) {
            Dialogs::message(this,
                             plan.skipped.isEmpty()
                                 ? QStringLiteral("O registro não está mais na base.")
                                 : QStringLiteral("Este registro não pode ser consultado no DataJud. ") +
                                       plan.skipped.first().problem);
            return;
        }
        m_check.start(database(), {m_code});
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    ui.LabelBuscaAndamentos->setText(QStringLiteral("Consultando o DataJud…"));
    updateButtons();
}

void MovementsWindow::checkFinished(const MovementCheckResult& result) {
    ui.LabelBuscaAndamentos->clear();
    updateButtons();
    refresh();
    emit movementsChanged();
    if (result.outcome == DatajudRun::Outcome::Cancelled)
        return;
    if (!result.completed())
        Dialogs::message(this, result.failure);
    else if (!result.failed.isEmpty())
        Dialogs::message(this, result.failed.first().failure);
    else
        ui.LabelBuscaAndamentos->setText(result.added == 0
                                             ? QStringLiteral("Nenhum andamento novo.")
                                             : QStringLiteral("%L1 andamento(s) novo(s).").arg(result.added));
}

// Fills what is empty; what the user typed changes only when the user agrees, field by field.
void MovementsWindow::BtnCompletarRegistroClick() {
    if (!baseOpen())
        return;
    try {
        const Database db = database();
        const std::optional<MovementStore::CaseSummary> summary = MovementStore::summaryOf(db, m_code);
        if (!summary || (summary->division.isEmpty() && summary->className.isEmpty())) {
            Dialogs::message(
                this, QStringLiteral("O DataJud ainda não informou o órgão julgador nem a classe deste "
                                     "processo: atualize os andamentos antes."));
            return;
        }
        const MovementStore::Completion fields = MovementStore::recordFields(db, m_code);
        if (!fields.found) {
            Dialogs::message(this, QStringLiteral("O registro não está mais na base."));
            return;
        }
        const auto chosen = [this](const QString& field, const QString& typed, const QString& proposed) {
            if (proposed.isEmpty() || typed == proposed)
                return typed;
            if (typed.trimmed().isEmpty())
                return proposed;
            const Dialogs::Button answer = Dialogs::ask(
                this,
                QStringLiteral("O campo %1 do registro tem «%2». Trocar pelo que o DataJud informa, «%3»?")
                    .arg(field, typed, proposed),
                QStringLiteral("Completar registro"), Dialogs::Icon::Question,
                {Dialogs::Button::Yes, Dialogs::Button::No}, Dialogs::Button::No);
            return answer == Dialogs::Button::Yes ? proposed : typed;
        };
        const QString division = chosen(QStringLiteral("Vara"), fields.division, summary->division);
        const QString action = chosen(QStringLiteral("Tipo de Ação"), fields.action, summary->className);
        if (division == fields.division && action == fields.action) {
            Dialogs::message(this, QStringLiteral("Nada foi mudado no registro."));
            return;
        }
        if (!MovementStore::completeRecord(db, m_code, fields, division, action)) {
            Dialogs::message(this,
                             QStringLiteral("O registro foi mudado em outra estação enquanto isso; nada foi "
                                            "gravado. Confira-o e tente de novo."));
            return;
        }
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    emit recordChanged(m_code);
    ui.LabelBuscaAndamentos->setText(QStringLiteral("Registro completado com o que o DataJud informa."));
}

void MovementsWindow::BtnLancarPrazoAndamentoClick() {
    const QModelIndexList rows = ui.GridAndamentos->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        Dialogs::message(this, QStringLiteral("Escolha na lista o andamento de que o prazo é contado."));
        return;
    }
    const MovementStore::Listed& movement = m_model->at(rows.first().row()).movement;
    emit deadlineRequested({movement.id, m_code, movement.court, movement.shownName(),
                            Movement::inBrasilia(movement.when).date()});
}
