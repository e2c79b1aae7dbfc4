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

const QString kSection = QStringLiteral("DJEN");
const QString kAutomaticKey = QStringLiteral("busca_automatica");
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

// How many of each state a store made, as the lists show them.
QString storedSummary(const PublicationStore::Stored& stored, const QString& source) {
    QStringList parts{QStringLiteral("%L1 nova(s)").arg(stored.added)};
    if (stored.addedCancelled > 0)
        parts << QStringLiteral("%L1 cancelada(s) pelo tribunal").arg(stored.addedCancelled);
    if (stored.setAside() > 0) {
        QStringList reasons;
        if (stored.setAsideOthers > 0)
            reasons << QStringLiteral("%L1 só de advogados de fora do escritório").arg(stored.setAsideOthers);
        if (stored.setAsideNoLawyer > 0)
            reasons << QStringLiteral("%L1 sem advogado nomeado").arg(stored.setAsideNoLawyer);
        parts << QStringLiteral("%L1 em \"Outros advogados\" (%2)")
                     .arg(stored.setAside())
                     .arg(reasons.join(QStringLiteral(", ")));
    }
    if (stored.repeated > 0)
        parts << QStringLiteral("%L1 já guardada(s)").arg(stored.repeated);
    QString text = QStringLiteral("%1: %L2 publicação(ões) recebida(s): %3.")
                       .arg(source)
                       .arg(stored.received())
                       .arg(parts.join(QStringLiteral(", ")));
    if (stored.cancelled > 0)
        text +=
            QStringLiteral(" Das já guardadas, %L1 cancelada(s) agora pelo tribunal.").arg(stored.cancelled);
    if (stored.claimed > 0)
        text += QStringLiteral(" %L1 de \"Outros advogados\" passou(aram) a ser do escritório.")
                    .arg(stored.claimed);
    return text;
}

QString cancelledWithDeadlineText(const QList<qint64>& ids) {
    QStringList numbers;
    for (const qint64 id : ids)
        numbers << QString::number(id);
    return QStringLiteral(
               "O tribunal cancelou %L1 publicação(ões) de que já foi lançado prazo; confira esses "
               "prazos (comunicações nº %2).")
        .arg(ids.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

QString lawyerNames(const QList<LawyerFailure>& failures) {
    QStringList names;
    for (const LawyerFailure& failed : failures)
        names << QStringLiteral("%1 (%2)").arg(failed.lawyer.name, failed.lawyer.oab.text());
    return names.join(QStringLiteral(", "));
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

PublicationsWindow::PublicationsWindow(const ProgramFolders& folders, const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_folders(folders), m_clock(clock), m_client(new GazetteClient(this)),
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
        setAutomatic(on);
        savePreferences();
    });
    connect(ui.GridPublicacoes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PublicationsWindow::showSelected);
    connect(ui.GridPublicacoes, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const PublicationStore::RecordMatch found = m_model->matchOf(index.row()); found.found())
            emit recordRequested(found.code);
    });
    connect(m_chooser, &RecordChooser::recordChosen, this, &PublicationsWindow::linkChosen);
    connect(m_client, &GazetteClient::progress, this, &PublicationsWindow::fetchProgress);
    connect(m_client, &GazetteClient::waiting, this,
            [this](int, const QString& why) { ui.LabelBusca->setText(why); });
    connect(m_client, &GazetteClient::finished, this, &PublicationsWindow::fetchFinished);
    m_automatic.setInterval(kAutomaticHours * 3600 * 1000);
    connect(&m_automatic, &QTimer::timeout, this, &PublicationsWindow::fetchAutomatically);
    m_startFetch.setSingleShot(true);
    m_startFetch.setInterval(kStartDelay);
    connect(&m_startFetch, &QTimer::timeout, this, &PublicationsWindow::fetchAutomatically);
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

// Said over the window in use: the station's own fetch runs while the user works elsewhere.
QWidget* PublicationsWindow::messageParent() {
    if (isVisible())
        return this;
    return QApplication::activeWindow() ? QApplication::activeWindow() : this;
}

void PublicationsWindow::loadPreferences() {
    const ProfileFile file(m_folders.meudir + SettingsFiles::kPublicacoes);
    const QSignalBlocker quiet(ui.CheckBuscaAutomatica);
    ui.CheckBuscaAutomatica->setChecked(file.readString(kSection, kAutomaticKey, QStringLiteral("sim")) !=
                                        u"não");
}

void PublicationsWindow::savePreferences() {
    try {
        ProfileFile file(m_folders.meudir + SettingsFiles::kPublicacoes);
        file.writeString(kSection, kAutomaticKey,
                         ui.CheckBuscaAutomatica->isChecked() ? QStringLiteral("sim")
                                                              : QStringLiteral("não"));
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void PublicationsWindow::setAutomatic(bool on) {
    if (on) {
        m_automatic.start();
    } else {
        m_automatic.stop();
        m_startFetch.stop();
    }
}

void PublicationsWindow::startUp() {
    try {
        loadPreferences();
    } catch (const AppError& error) {
        Dialogs::error(messageParent(), error.message());
    }
    setAutomatic(ui.CheckBuscaAutomatica->isChecked());
    if (ui.CheckBuscaAutomatica->isChecked())
        m_startFetch.start();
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
    if (!m_client->busy()) {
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
    startFetch(false);
}

void PublicationsWindow::fetchAutomatically() {
    startFetch(true);
}

void PublicationsWindow::startFetch(bool automatic) {
    if (m_client->busy()) {
        if (!automatic)
            m_fetchIsAutomatic = false; // the user now waits for the one running
        return;
    }
    if (!baseOpen(automatic))
        return;
    QDate from = ui.EditDe->date();
    QDate to = ui.EditAte->date();
    QUrl address;
    try {
        m_lawyers = OfficeLawyers::all(database());
        if (automatic) {
            const OfficeLawyers::Period period = OfficeLawyers::defaultPeriod(m_lawyers, m_clock.today());
            from = period.from;
            to = period.to;
        }
        address = GazetteClient::addressIn(m_folders.meudir);
    } catch (const AppError& error) {
        if (automatic)
            sayAutomatically(error.message().section(u'\n', 0, 0));
        else
            Dialogs::error(this, error.message());
        return;
    }
    if (m_lawyers.isEmpty()) {
        if (!automatic)
            Dialogs::message(this,
                             QStringLiteral("Cadastre antes os advogados do escritório, em Configurar > "
                                            "Advogados do Escritório: as publicações são buscadas pelo "
                                            "número da OAB de cada um."));
        return;
    }
    if (from > to || to > m_clock.today()) {
        Dialogs::message(this,
                         QStringLiteral("O período da busca vai de uma data até outra igual ou posterior, "
                                        "no máximo até hoje."));
        return;
    }
    QList<OfficeLawyer> lawyers;
    for (const OfficeLawyers::Stored& stored : m_lawyers)
        lawyers << stored.lawyer;
    m_client->setAddress(address);
    m_fetchIsAutomatic = automatic;
    ui.EditDe->setDate(from);
    ui.EditAte->setDate(to);
    if (m_client->fetch({lawyers, from, to}))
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
    m_client->cancel();
}

void PublicationsWindow::fetchFinished(const GazetteFetch& fetch) {
    showFetching(false);
    const bool automatic = m_fetchIsAutomatic;
    if (fetch.outcome == GazetteFetch::Outcome::Cancelled) {
        ui.LabelBusca->setText(QStringLiteral("Busca cancelada; nada foi guardado."));
        return;
    }
    std::optional<PublicationStore::Stored> stored;
    if (!fetch.publications.isEmpty() || !fetch.completedLawyers.isEmpty()) {
        stored = storeFetched(fetch, automatic);
        if (!stored)
            return;
        if (isVisible())
            refresh();
    }
    tellFetch(fetch, stored, automatic);
}

std::optional<PublicationStore::Stored> PublicationsWindow::storeFetched(const GazetteFetch& fetch,
                                                                         bool automatic) {
    try {
        if (!m_data || !m_data->ADOConnection1->connected())
            throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
        return PublicationStore::storeFetch(database(), fetch.publications, fetch.completedLawyers,
                                            fetch.from, fetch.to, m_clock.now());
    } catch (const AppError& error) {
        const QString failure = QStringLiteral(
            "As publicações buscadas no DJEN não foram guardadas; a próxima busca tenta de novo.");
        ui.LabelBusca->setText(failure);
        if (automatic)
            sayAutomatically(failure);
        else
            Dialogs::error(this, failure + u'\n' + error.message());
        return std::nullopt;
    }
}

// What a fetch brought and stored, and what failed: on the window's line, and for the user who
// asked for it in a box when something failed, or for the station's own fetch on the status line.
void PublicationsWindow::tellFetch(const GazetteFetch& fetch,
                                   const std::optional<PublicationStore::Stored>& stored, bool automatic) {
    QStringList said;
    if (stored)
        said << storedSummary(*stored,
                              QStringLiteral("DJEN de %1 a %2").arg(dayText(fetch.from), dayText(fetch.to)));
    QString lawyersFailed;
    if (!fetch.failedLawyers.isEmpty())
        lawyersFailed =
            QStringLiteral("A busca não terminou para %1; o período será buscado de novo na próxima "
                           "busca.")
                .arg(lawyerNames(fetch.failedLawyers));
    if (!fetch.completed())
        said << QStringLiteral("A busca falhou: ") + fetch.failure.section(u'\n', 0, 0);
    if (!lawyersFailed.isEmpty())
        said << lawyersFailed;
    ui.LabelBusca->setText(said.join(u' '));

    const QList<qint64> withDeadline = stored ? stored->cancelledWithDeadline : QList<qint64>();
    if (automatic) {
        QStringList line;
        if (stored && stored->added > 0)
            line << QStringLiteral(
                        "Chegaram %L1 publicação(ões) nova(s) do DJEN para os advogados do escritório; "
                        "veja em Acessar > Publicações.")
                        .arg(stored->added);
        if (!fetch.completed())
            line << QStringLiteral("Busca automática no DJEN: ") + fetch.failure.section(u'\n', 0, 0);
        if (!lawyersFailed.isEmpty())
            line << QStringLiteral("Busca automática no DJEN: ") + lawyersFailed;
        if (!withDeadline.isEmpty())
            line << cancelledWithDeadlineText(withDeadline);
        sayAutomatically(line.join(u' '));
        return;
    }
    if (!fetch.completed()) {
        Dialogs::error(this, fetch.failure);
    } else if (!fetch.failedLawyers.isEmpty()) {
        QStringList lines{lawyersFailed};
        for (const LawyerFailure& failed : fetch.failedLawyers)
            lines << QStringLiteral("%1 (%2): %3")
                         .arg(failed.lawyer.name, failed.lawyer.oab.text(),
                              failed.failure.section(u'\n', 0, 0))
                  << failed.failure.section(u'\n', 1);
        Dialogs::error(this, lines.join(u'\n'));
    }
    if (!withDeadline.isEmpty())
        Dialogs::message(this, cancelledWithDeadlineText(withDeadline));
}

void PublicationsWindow::sayAutomatically(const QString& line) {
    if (!line.isEmpty())
        ui.LabelBusca->setText(line);
    emit automaticFetchSaid(line);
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
    const QString text = storedSummary(stored, QStringLiteral("Arquivo %1").arg(QFileInfo(path).fileName()));
    ui.LabelBusca->setText(text);
    Dialogs::message(this, text);
    if (!stored.cancelledWithDeadline.isEmpty())
        Dialogs::message(this, cancelledWithDeadlineText(stored.cancelledWithDeadline));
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
        Dialogs::error(messageParent(), error.message());
        return;
    }
    if (isVisible())
        reloadList();
}
