#include "publicationswindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/settingsfiles.h"
#include "courts/legalnumbers.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "gazetteparser.h"
#include "publicationsmodel.h"
#include "publicationtext.h"
#include "recordchooser.h"
#include "register/dateedits.h"
#include "titles/profilefile.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaMethod>
#include <QTextBlock>

namespace {

constexpr int kProgressSteps = 100; // of each lawyer's fetch on the bar

QString dayText(QDate date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The states each choice of "Situação" shows; none: every state.
struct StateChoice {
    QString text;
    QStringList states;
};
QList<StateChoice> stateChoices() {
    using namespace PublicationStore::States;
    return {{QStringLiteral("Novas e lidas"), {kNew, kRead}},
            {kNew, {kNew}},
            {kRead, {kRead}},
            {kDeadline, {kDeadline}},
            {kDiscarded, {kDiscarded}},
            {kCancelled, {kCancelled}},
            {QStringLiteral("Outros advogados"), {kOtherLawyer}},
            {QStringLiteral("Todas"), {}}};
}

QString sideName(const QString& side) {
    const QString letter = side.trimmed().toUpper();
    if (letter == u"A")
        return QStringLiteral("polo ativo");
    if (letter == u"P")
        return QStringLiteral("polo passivo");
    if (letter == u"T")
        return QStringLiteral("terceiro");
    return QStringLiteral("polo %1").arg(side);
}

// A button naming the parties of a side: "JOSÉ RODRIGUES (polo ativo)".
QString sideButton(const QStringList& parties, const QString& side) {
    constexpr qsizetype kLongest = 60;
    QString names = parties.join(QStringLiteral(", "));
    if (names.size() > kLongest)
        names = names.left(kLongest - 1).trimmed() + QChar(0x2026);
    return QStringLiteral("%1 (%2)").arg(names, side);
}

} // namespace

PublicationsWindow::PublicationsWindow(const Clock& clock, GazetteService* gazette, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_clock(clock), m_gazette(gazette),
      m_model(new PublicationsModel(
          [this](const PublicationStore::Listed& listed) {
              return PublicationStore::match(database(), listed.caseDigits, listed.linkedRecord);
          },
          this)),
      m_chooser(new RecordChooser(
          [this](const QString& typed) {
              return PublicationStore::findRecords(database(), typed, RecordChooser::kShown);
          },
          this)) {
    auto* dates = new DateEdits(this);
    dates->add(ui.EditDe);
    dates->add(ui.EditAte);
    for (const StateChoice& choice : stateChoices())
        ui.ComboSituacao->addItem(choice.text, choice.states);
    ui.GridPublicacoes->setModel(m_model);
    QHeaderView* header = ui.GridPublicacoes->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(PublicationsModel::Available, 125);
    header->resizeSection(PublicationsModel::Court, 70);
    header->resizeSection(PublicationsModel::CaseNumber, 200);
    header->resizeSection(PublicationsModel::Record, 260);
    header->resizeSection(PublicationsModel::Kind, 110);
    header->resizeSection(PublicationsModel::Lawyer, 170);
    ui.Divisao->setStretchFactor(0, 3);
    ui.Divisao->setStretchFactor(1, 2);
    ui.BtnCancelarBusca->setVisible(false);
    ui.BarraBusca->setVisible(false);

    connect(ui.BtnBuscarPublicacoes, &QPushButton::clicked, this,
            &PublicationsWindow::BtnBuscarPublicacoesClick);
    connect(ui.BtnCancelarBusca, &QPushButton::clicked, this, &PublicationsWindow::BtnCancelarBuscaClick);
    connect(ui.BtnImportarJSON, &QPushButton::clicked, this, &PublicationsWindow::BtnImportarJSONClick);
    connect(ui.BtnDescartar, &QPushButton::clicked, this, &PublicationsWindow::BtnDescartarClick);
    connect(ui.BtnIncluirRegistro, &QPushButton::clicked, this, &PublicationsWindow::BtnIncluirRegistroClick);
    connect(ui.BtnVincular, &QPushButton::clicked, this, &PublicationsWindow::BtnVincularClick);
    connect(ui.BtnLancarPrazo, &QPushButton::clicked, this, &PublicationsWindow::BtnLancarPrazoClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFechar);
    connect(ui.ComboSituacao, &QComboBox::currentIndexChanged, this, &PublicationsWindow::reloadList);
    connect(ui.ComboAdvogado, &QComboBox::currentIndexChanged, this, &PublicationsWindow::reloadList);
    connect(ui.CheckBuscaAutomatica, &QCheckBox::toggled, this, [this](bool on) {
        try {
            m_gazette->setAutomatic(on);
        } catch (const AppError& error) {
            Dialogs::error(this, error.message());
        }
    });
    connect(ui.GridPublicacoes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PublicationsWindow::showSelected);
    connect(ui.GridPublicacoes, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const PublicationStore::RecordMatch found = m_model->matchOf(index.row()); found.found())
            emit recordRequested(found.code);
    });
    connect(m_chooser, &RecordChooser::recordChosen, this, &PublicationsWindow::linkChosen);
    connect(m_gazette, &GazetteService::started, this, &PublicationsWindow::fetchStarted);
    connect(m_gazette, &GazetteService::progress, this, &PublicationsWindow::fetchProgress);
    connect(m_gazette, &GazetteService::waiting, this,
            [this](int, const QString& why) { ui.LabelBusca->setText(why); });
    connect(m_gazette, &GazetteService::finished, this, &PublicationsWindow::fetchFinished);
    connect(m_gazette, &GazetteService::said, this, [this](const QString& line) {
        if (!line.isEmpty())
            ui.LabelBusca->setText(line);
    });
    updateButtons();
    centreOnScreen();
}

void PublicationsWindow::attachData(DataModule* dataModule) {
    m_data = dataModule;
}

Database PublicationsWindow::database() const {
    return m_data->ADOConnection1->database();
}

bool PublicationsWindow::baseOpen(bool quietly) {
    if (m_data && m_data->ADOConnection1->connected())
        return true;
    if (!quietly)
        Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
    return false;
}

// The station's own fetch is the program's: the window follows its choice and what it last did.
void PublicationsWindow::startUp() {
    const QSignalBlocker quiet(ui.CheckBuscaAutomatica);
    ui.CheckBuscaAutomatica->setChecked(m_gazette->automatic());
    ui.LabelBusca->setText(m_gazette->lastLine());
}

void PublicationsWindow::open() {
    show();
    raise();
    activateWindow();
    if (baseOpen())
        refresh();
}

void PublicationsWindow::refresh() {
    readLawyers();
    if (!m_gazette->busy()) {
        const OfficeLawyers::Period period = OfficeLawyers::defaultPeriod(m_lawyers, m_clock.today());
        ui.EditDe->setDate(period.from);
        ui.EditAte->setDate(period.to);
    }
    reloadList();
}

void PublicationsWindow::lawyersChanged() {
    if (isVisible() && baseOpen(true))
        readLawyers();
}

void PublicationsWindow::readLawyers() {
    try {
        m_lawyers = OfficeLawyers::all(database());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    QHash<QString, QString> names;
    const QString chosen = ui.ComboAdvogado->currentData().toString();
    const QSignalBlocker quiet(ui.ComboAdvogado);
    ui.ComboAdvogado->clear();
    ui.ComboAdvogado->addItem(QStringLiteral("Todos"), QString());
    for (const OfficeLawyers::Stored& stored : m_lawyers) {
        names.insert(stored.lawyer.oab.text(), stored.lawyer.name);
        ui.ComboAdvogado->addItem(QStringLiteral("%1 (%2)").arg(stored.lawyer.name, stored.lawyer.oab.text()),
                                  stored.lawyer.oab.text());
    }
    ui.ComboAdvogado->setCurrentIndex(std::max(0, ui.ComboAdvogado->findData(chosen)));
    m_model->setLawyerNames(names);
}

void PublicationsWindow::reloadList() {
    if (!baseOpen(true))
        return;
    const std::optional<int> row = singleRow();
    const qint64 selected = row ? m_model->at(*row).id : 0;
    PublicationStore::Filter filter;
    filter.states = ui.ComboSituacao->currentData().toStringList();
    const QString lawyer = ui.ComboAdvogado->currentData().toString();
    if (!lawyer.isEmpty())
        filter.lawyer = OabRegistration::from(lawyer.section(u'/', 0, 0), lawyer.section(u'/', 1));
    QList<PublicationStore::Listed> rows;
    try {
        rows = PublicationStore::list(database(), filter);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    m_model->setRows(std::move(rows));
    ui.LabelContagem->setText(QStringLiteral("%L1 publicação(ões)").arg(m_model->rowCount()));
    if (const int kept = m_model->rowOf(selected); kept >= 0)
        ui.GridPublicacoes->selectRow(kept);
    else
        showSelected();
}

QList<int> PublicationsWindow::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : ui.GridPublicacoes->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<int> PublicationsWindow::singleRow() const {
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return std::nullopt;
    return rows.first();
}

void PublicationsWindow::showSelected() {
    m_shown.reset();
    const std::optional<int> row = singleRow();
    if (row && baseOpen(true)) {
        try {
            m_shown = PublicationStore::read(database(), m_model->at(*row).id);
        } catch (const AppError& error) {
            Dialogs::error(this, error.message());
        }
    }
    if (m_shown) {
        showText(*m_shown);
        markRead(*row);
    } else {
        ui.TextPublicacao->clear();
        ui.LabelDetalhes->setText(
            selectedRows().size() > 1
                ? QStringLiteral("%1 publicações escolhidas.").arg(selectedRows().size())
                : QString());
    }
    updateButtons();
}

void PublicationsWindow::showText(const PublicationStore::Detail& detail) {
    const Publication& publication = detail.publication;
    QStringList heading{publication.court, publication.organ, publication.className};
    heading.removeAll(QString());
    QStringList lines{heading.join(QStringLiteral(" · "))};
    QStringList parties;
    for (const PublicationRecipient& recipient : publication.recipients)
        parties << QStringLiteral("%1 (%2)").arg(recipient.name, sideName(recipient.side));
    if (!parties.isEmpty())
        lines << QStringLiteral("Partes: ") + parties.join(QStringLiteral("; "));
    QStringList lawyers;
    QStringList names;
    for (const PublicationLawyer& lawyer : publication.lawyers) {
        lawyers << (lawyer.oab.isValid() ? QStringLiteral("%1 (OAB %2)").arg(lawyer.name, lawyer.oab.text())
                                         : lawyer.name);
        names << lawyer.name;
    }
    for (const OfficeLawyers::Stored& stored : m_lawyers)
        if (publication.officeLawyers.contains(stored.lawyer.oab))
            names << stored.lawyer.name;
    if (!lawyers.isEmpty())
        lines << QStringLiteral("Advogados: ") + lawyers.join(QStringLiteral("; "));
    if (publication.cancelled && !publication.cancelReason.isEmpty())
        lines << QStringLiteral("Cancelada pelo tribunal: ") +
                     GazetteParser::cleanLine(publication.cancelReason);
    if (detail.state == PublicationStore::States::kOtherLawyer)
        lines << QStringLiteral("Em \"Outros advogados\": ") + setAsideReason(publication) + u'.';
    if (!publication.link.isEmpty())
        lines << QStringLiteral("Documento: ") + publication.link;
    ui.LabelDetalhes->setText(lines.join(u'\n'));

    // Plain text always: an HTML text as the text a reader sees, never rendered.
    const QString text = PublicationText::readable(publication.text);
    ui.TextPublicacao->setPlainText(text);
    QList<QTextEdit::ExtraSelection> marks;
    for (const PublicationText::Range& range :
         PublicationText::highlights(text, publication.caseDigits, names)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(ui.TextPublicacao->document());
        mark.cursor.setPosition(int(range.start));
        mark.cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
        mark.format.setBackground(range.kind == PublicationText::Range::Kind::CaseNumber
                                      ? QColor(255, 230, 120)
                                      : QColor(190, 230, 255));
        mark.format.setFontWeight(QFont::Bold);
        marks << mark;
    }
    ui.TextPublicacao->setExtraSelections(marks);
}

void PublicationsWindow::markRead(int row) {
    if (m_model->at(row).state != PublicationStore::States::kNew)
        return;
    try {
        if (PublicationStore::changeState(database(), {m_model->at(row).id}, {PublicationStore::States::kNew},
                                          PublicationStore::States::kRead) > 0)
            m_model->setState(row, PublicationStore::States::kRead);
    } catch (const AppError&) {
        // Read-only here, or the base busy: it stays "Nova" until read again.
    }
}

void PublicationsWindow::updateButtons() {
    using namespace PublicationStore::States;
    const QList<int> rows = selectedRows();
    const std::optional<int> row = singleRow();
    const PublicationStore::RecordMatch found =
        row ? m_model->matchOf(*row) : PublicationStore::RecordMatch();
    const QString state = row ? m_model->at(*row).state : QString();
    ui.BtnLancarPrazo->setEnabled(found.found() && state != kCancelled && state != kDiscarded);
    ui.BtnIncluirRegistro->setEnabled(row && !found.found() && !m_model->at(*row).caseDigits.isEmpty());
    ui.BtnVincular->setEnabled(row.has_value());
    // Publications put aside, by the office or as another lawyer's, are brought back as read.
    const bool allDiscarded = !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [this](int each) {
        return m_model->at(each).state == kDiscarded || m_model->at(each).state == kOtherLawyer;
    });
    ui.BtnDescartar->setText(allDiscarded ? QStringLiteral("Restaurar") : QStringLiteral("Descartar"));
    ui.BtnDescartar->setEnabled(!rows.isEmpty());
}

void PublicationsWindow::BtnBuscarPublicacoesClick() {
    if (!baseOpen())
        return;
    try {
        m_gazette->fetch(ui.EditDe->date(), ui.EditAte->date());
    } catch (const GazetteService::Refused& refused) {
        Dialogs::message(this, refused.message());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void PublicationsWindow::fetchStarted(bool, QDate from, QDate to) {
    ui.EditDe->setDate(from);
    ui.EditAte->setDate(to);
    showFetching(true);
}

void PublicationsWindow::showFetching(bool fetching) {
    ui.BtnBuscarPublicacoes->setEnabled(!fetching);
    ui.EditDe->setEnabled(!fetching);
    ui.EditAte->setEnabled(!fetching);
    ui.BtnCancelarBusca->setVisible(fetching);
    ui.BtnCancelarBusca->setEnabled(fetching);
    ui.BarraBusca->setVisible(fetching);
    if (fetching) {
        ui.BarraBusca->setRange(0, 0);
        ui.LabelBusca->setText(QStringLiteral("Buscando no DJEN..."));
    }
}

void PublicationsWindow::fetchProgress(const GazetteProgress& progress) {
    ui.BarraBusca->setRange(0, std::max(1, progress.lawyers) * kProgressSteps);
    const int part =
        progress.count > 0
            ? int(std::min<qint64>(progress.received * kProgressSteps / progress.count, kProgressSteps))
            : 0;
    ui.BarraBusca->setValue(progress.lawyer * kProgressSteps + part);
    QString text = QStringLiteral("OAB %1 (%2 de %3)")
                       .arg(progress.oab.text())
                       .arg(progress.lawyer + 1)
                       .arg(progress.lawyers);
    if (progress.page > 0)
        text += QStringLiteral(": %L1 de %L2 comunicações").arg(progress.received).arg(progress.count);
    ui.LabelBusca->setText(text);
}

void PublicationsWindow::BtnCancelarBuscaClick() {
    ui.BtnCancelarBusca->setEnabled(false);
    m_gazette->cancel();
}

// What a fetch brought and stored, and what failed, on the window's line; for the user who
// asked for it, in a box when something failed.
void PublicationsWindow::fetchFinished(const GazetteService::Finished& finished) {
    showFetching(false);
    ui.LabelBusca->setText(finished.line);
    if (finished.stored && isVisible() && baseOpen(true))
        refresh();
    if (finished.automatic)
        return;
    const GazetteFetch& fetch = finished.fetch;
    if (!finished.storeFailure.isEmpty()) {
        Dialogs::error(this, finished.line + u'\n' + finished.storeFailure);
        return;
    }
    if (fetch.outcome == GazetteFetch::Outcome::Cancelled)
        return;
    if (!fetch.completed()) {
        Dialogs::error(this, fetch.failure);
    } else if (!fetch.failedLawyers.isEmpty()) {
        QStringList lines{QStringLiteral("A busca não terminou para %1; o período será buscado de novo na "
                                         "próxima busca.")
                              .arg(GazetteService::lawyerNames(fetch.failedLawyers))};
        for (const LawyerFailure& failed : fetch.failedLawyers)
            lines << QStringLiteral("%1 (%2): %3")
                         .arg(failed.lawyer.name, failed.lawyer.oab.text(),
                              failed.failure.section(u'\n', 0, 0))
                  << failed.failure.section(u'\n', 1);
        Dialogs::error(this, lines.join(u'\n'));
    }
    if (finished.stored && !finished.stored->cancelledWithDeadline.isEmpty())
        Dialogs::message(this,
                         GazetteService::cancelledWithDeadlineText(finished.stored->cancelledWithDeadline));
}

void PublicationsWindow::BtnImportarJSONClick() {
    if (!baseOpen())
        return;
    QList<OfficeLawyer> lawyers;
    try {
        lawyers = OfficeLawyers::lawyers(database());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    if (lawyers.isEmpty()) {
        Dialogs::message(
            this,
            QStringLiteral("Cadastre antes os advogados do escritório, em Configurar > Advogados "
                           "do Escritório: as publicações deles são separadas das de outros advogados."));
        return;
    }
    const QString path = Dialogs::openFileName(
        this, QStringLiteral("Importar publicações do DJEN"),
        QStringLiteral("Respostas do DJEN (*.json *.htm *.html *.txt);;Todos os arquivos (*)"));
    if (path.isEmpty())
        return;
    PublicationStore::Stored stored;
    try {
        const GazetteImport::Result read = GazetteImport::read(path, lawyers);
        stored = PublicationStore::storeFile(database(), read.publications, m_clock.now());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    reloadList();
    const QString text =
        GazetteService::storedSummary(stored, QStringLiteral("Arquivo %1").arg(QFileInfo(path).fileName()));
    ui.LabelBusca->setText(text);
    Dialogs::message(this, text);
    if (!stored.cancelledWithDeadline.isEmpty())
        Dialogs::message(this, GazetteService::cancelledWithDeadlineText(stored.cancelledWithDeadline));
}

void PublicationsWindow::BtnDescartarClick() {
    using namespace PublicationStore::States;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !baseOpen())
        return;
    QList<qint64> ids;
    for (const int row : rows)
        ids << m_model->at(row).id;
    const bool restoring = ui.BtnDescartar->text() == u"Restaurar";
    try {
        if (restoring)
            PublicationStore::changeState(database(), ids, {kDiscarded, kOtherLawyer}, kRead);
        else
            PublicationStore::changeState(database(), ids, {kNew, kRead, kDeadline}, kDiscarded);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    reloadList();
}

void PublicationsWindow::BtnIncluirRegistroClick() {
    using PublicationStore::ClientSide;
    if (!m_shown || !baseOpen())
        return;
    const Publication& publication = m_shown->publication;
    const QStringList plaintiffs = PublicationStore::partiesOf(publication, ClientSide::Plaintiff);
    const QStringList defendants = PublicationStore::partiesOf(publication, ClientSide::Defendant);
    ClientSide side =
        plaintiffs.isEmpty() && !defendants.isEmpty() ? ClientSide::Defendant : ClientSide::Plaintiff;
    if (!plaintiffs.isEmpty() && !defendants.isEmpty()) {
        const Dialogs::Button answer = Dialogs::ask(
            this,
            QStringLiteral(
                "Qual das partes é o cliente do escritório neste processo? A outra fica como parte "
                "contrária."),
            QStringLiteral("Incluir registro"), Dialogs::Icon::Question,
            {Dialogs::Button::Yes, Dialogs::Button::No, Dialogs::Button::Cancel}, Dialogs::Button::Yes,
            {{Dialogs::Button::Yes, sideButton(plaintiffs, QStringLiteral("polo ativo"))},
             {Dialogs::Button::No, sideButton(defendants, QStringLiteral("polo passivo"))}});
        if (answer == Dialogs::Button::Cancel)
            return;
        side = answer == Dialogs::Button::Yes ? ClientSide::Plaintiff : ClientSide::Defendant;
    }
    qint64 code = 0;
    try {
        code = PublicationStore::includeRecord(database(), publication.id, side,
                                               OfficeLawyers::lawyers(database()));
    } catch (const AppError& error) {
        Dialogs::message(this, error.message());
        reloadList();
        return;
    }
    if (const int row = m_model->rowOf(publication.id); row >= 0)
        m_model->setLinkedRecord(row, code);
    emit recordAdded(code);
    showSelected();
    Dialogs::message(this,
                     QStringLiteral("O registro nº %1 foi incluído no cadastro com o número do processo, a "
                                    "vara e as partes da publicação.")
                         .arg(code));
}

void PublicationsWindow::BtnVincularClick() {
    if (!m_shown)
        return;
    const Publication& publication = m_shown->publication;
    QString typed;
    const std::optional<int> row = singleRow();
    if (row && m_model->matchOf(*row).found())
        typed = PublicationsModel::caseNumberText(m_model->at(*row));
    else if (!publication.recipients.isEmpty())
        typed = publication.recipients.first().name;
    m_chooser->choose(publication.id,
                      QStringLiteral("Publicação de %1 (%2), processo %3.")
                          .arg(dayText(publication.availableOn), publication.court,
                               row ? PublicationsModel::caseNumberText(m_model->at(*row)) : QString()),
                      typed);
}

void PublicationsWindow::linkChosen(qint64 publicationId, qint64 recordCode) {
    if (!baseOpen())
        return;
    const int row = m_model->rowOf(publicationId);
    try {
        const QString publicationDigits = row >= 0 ? m_model->at(row).caseDigits : QString();
        const QString recordNumber = PublicationStore::recordCaseNumber(database(), recordCode);
        const QString recordDigits = LegalNumbers::digitsOf(recordNumber);
        if (!publicationDigits.isEmpty() && !recordDigits.isEmpty() && recordDigits != publicationDigits) {
            const PublicationStore::RecordMatch record = PublicationStore::match(database(), {}, recordCode);
            const QString question =
                QStringLiteral("O processo do registro nº %1 (%2) é %3, não o da publicação (%4). Vincular a "
                               "publicação a este registro assim mesmo?")
                    .arg(recordCode)
                    .arg(record.name, recordNumber, PublicationsModel::caseNumberText(m_model->at(row)));
            if (Dialogs::ask(this, question, QStringLiteral("Vincular"), Dialogs::Icon::Question,
                             {Dialogs::Button::Yes, Dialogs::Button::No},
                             Dialogs::Button::No) != Dialogs::Button::Yes)
                return;
        }
        PublicationStore::link(database(), publicationId, recordCode);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    if (row >= 0)
        m_model->setLinkedRecord(row, recordCode);
    showSelected();
}

void PublicationsWindow::BtnLancarPrazoClick() {
    const std::optional<int> row = singleRow();
    if (!m_shown || !row || !baseOpen())
        return;
    const PublicationStore::RecordMatch record = m_model->matchOf(*row);
    if (!record.found()) {
        Dialogs::message(this, QStringLiteral("Inclua ou vincule antes o registro desta publicação."));
        return;
    }
    const DeadlineSuggestion suggestion = DeadlineSuggestions::suggest(m_shown->publication);
    if (suggestion.kind == DeadlineSuggestion::Kind::Hearing) {
        launchHearing(record, suggestion);
        return;
    }
    const DeadlineDraft draft = DeadlineDraft::of(m_shown->publication, record.code, suggestion);
    if (isSignalConnected(QMetaMethod::fromSignal(&PublicationsWindow::deadlineRequested))) {
        emit deadlineRequested(draft);
        return;
    }
    Dialogs::message(this,
                     QStringLiteral("Prazo sugerido para o registro nº %1 (%2): %3 (%4), contados da "
                                    "disponibilização no DJEN em %5, %6.\n\nLance-o na janela de prazos do "
                                    "registro.")
                         .arg(record.code)
                         .arg(record.name, suggestion.summary(), suggestion.basis,
                              dayText(m_shown->publication.availableOn), m_shown->publication.court));
}

void PublicationsWindow::launchHearing(const PublicationStore::RecordMatch& record,
                                       const DeadlineSuggestion& suggestion) {
    PublicationStore::Hearing current;
    try {
        current = PublicationStore::hearingOf(database(), record.code);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    QString question =
        QStringLiteral("A publicação marca audiência: \"%1\".\n\n%2: gravar no registro nº %3 (%4)?")
            .arg(GazetteParser::cleanLine(suggestion.evidence), suggestion.summary())
            .arg(record.code)
            .arg(record.name);
    if (!current.date.isEmpty())
        question += QStringLiteral("\n\nO registro tem hoje audiência em %1%2.")
                        .arg(current.date,
                             current.time.isEmpty() ? QString() : QStringLiteral(" às ") + current.time);
    if (Dialogs::ask(this, question, QStringLiteral("Lançar prazo"), Dialogs::Icon::Question,
                     {Dialogs::Button::Yes, Dialogs::Button::No},
                     Dialogs::Button::Yes) != Dialogs::Button::Yes)
        return;
    try {
        if (!PublicationStore::writeHearing(database(), record.code, current, suggestion.hearingDate,
                                            suggestion.hearingTime)) {
            Dialogs::message(
                this, QStringLiteral("A audiência do registro nº %1 foi alterada ou o registro excluído "
                                     "em outra estação; nada foi gravado. Confira o registro.")
                          .arg(record.code));
            return;
        }
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    emit recordChanged(record.code);
    Dialogs::message(this, QStringLiteral("A audiência foi gravada no registro nº %1.").arg(record.code));
}

void PublicationsWindow::deadlineSaved(qint64 publicationId, qint64 deadlineId) {
    if (!baseOpen())
        return;
    try {
        PublicationStore::deadlineLaunched(database(), publicationId, deadlineId);
    } catch (const AppError& error) {
        Dialogs::error(isVisible() ? static_cast<QWidget*>(this) : QApplication::activeWindow(),
                       error.message());
        return;
    }
    if (isVisible())
        reloadList();
}
