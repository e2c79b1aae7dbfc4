#include "documentswindow.h"

#include "documentrun.h"
#include "documenttemplate.h"
#include "pdfconverter.h"
#include "pdfjoiner.h"
#include "recordfields.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/progress.h"
#include "common/settingsfiles.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/recordreader.h"
#include "data/sharedtable.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace {

constexpr int kShownUnknown = 10;

// The wait box's gauge moved, and whether the user still wants the work.
bool going(int done) {
    Progress::step(done);
    return !Progress::cancelled();
}

// The first lines, and how many more there are, one a line.
QString listed(const QStringList& lines) {
    QStringList shown = lines.mid(0, kShownUnknown);
    if (lines.size() > kShownUnknown)
        shown.append(QStringLiteral("... e mais %L1.").arg(lines.size() - kShownUnknown));
    return shown.join(u'\n');
}

QString listedFields(const QStringList& fields) {
    QStringList written;
    for (const QString& field : fields)
        written.append(DocumentFields::written(field));
    return listed(written);
}

// The question asked before a template with unknown fields, stray braces or fields in parts
// that are not filled is used.
QString questionAbout(const QString& name, const QStringList& unknown, const QStringList& problems,
                      const QStringList& unfilled) {
    QStringList said;
    if (!unknown.isEmpty())
        said.append(QStringLiteral("usa campos que o Velmora não conhece:\n\n") + listedFields(unknown));
    if (!problems.isEmpty())
        said.append(QStringLiteral("tem chaves que não formam um campo:\n\n") + listed(problems));
    if (!unfilled.isEmpty())
        said.append(QStringLiteral("tem campos em partes que o Velmora não preenche:\n\n") +
                    listed(unfilled));
    QString text = QStringLiteral("O modelo \"%1\" ").arg(name) + said.join(QStringLiteral("\n\ne ")) +
                   QStringLiteral("\n\n");
    if (!unknown.isEmpty())
        text += QStringLiteral("Os campos que um modelo pode usar estão na lista \"Campos\". ");
    const bool fields = !unknown.isEmpty() || !unfilled.isEmpty();
    const QString kept = problems.isEmpty() ? QStringLiteral("esses campos escritos")
                         : !fields          ? QStringLiteral("essas chaves escritas")
                                            : QStringLiteral("esses campos e chaves escritos");
    return text + QStringLiteral("Gerar assim mesmo, com %1 como estão no modelo?").arg(kept);
}

} // namespace

DocumentsWindow::DocumentsWindow(const ProgramFolders& folders, TitleCatalogue::TitleLookup titles,
                                 const Clock& clock, QWidget* parent)
    : FormWindow(parent, Qt::Window), m_folders(folders), m_titles(std::move(titles)), m_clock(clock),
      m_converter(std::make_unique<PdfConverter>()) {
    connect(ui.BtnGerar, &QPushButton::clicked, this, &DocumentsWindow::BtnGerarClick);
    connect(ui.BtnGerarTodos, &QPushButton::clicked, this, &DocumentsWindow::BtnGerarTodosClick);
    connect(ui.BtnFechar, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.BtnFechar);
    connect(ui.BtnAtualizar, &QPushButton::clicked, this, &DocumentsWindow::listTemplates);
    connect(ui.BtnAbrirPasta, &QPushButton::clicked, this, &DocumentsWindow::openTemplatesFolder);
    connect(ui.ListModelos, &QListWidget::currentRowChanged, this, &DocumentsWindow::showChosenTemplate);
    connect(ui.ListModelos, &QListWidget::itemDoubleClicked, this, &DocumentsWindow::BtnGerarClick);
    connect(ui.ListCampos, &QTreeWidget::itemDoubleClicked, this, &DocumentsWindow::copyField);
    connect(ui.CheckPDF, &QCheckBox::toggled, this, &DocumentsWindow::showPdfChoices);
    ui.Divisao->setStretchFactor(0, 2);
    ui.Divisao->setStretchFactor(1, 3);
    ui.ListCampos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    centreOnScreen();
}

DocumentsWindow::~DocumentsWindow() = default;

void DocumentsWindow::attachData(DataModule* dataModule) {
    m_data = dataModule;
    SharedTable* table = dataModule->ADOTable1;
    for (const auto signal : {&SharedTable::currentChanged, &SharedTable::stateChanged,
                              &SharedTable::resetDone, &SharedTable::rowInserted, &SharedTable::rowRemoved})
        connect(table, signal, this, [this] {
            if (isVisible())
                showRecords();
        });
}

void DocumentsWindow::setTemplatesFolder(const QString& folder) {
    m_chosenTemplatesFolder = folder.trimmed();
    if (isVisible())
        listTemplates();
}

QString DocumentsWindow::templatesFolder() const {
    return m_chosenTemplatesFolder.isEmpty() ? m_folders.meudir + SettingsFiles::kTemplatesFolder
                                             : Folders::devolvebarra(m_chosenTemplatesFolder);
}

void DocumentsWindow::open() {
    show();
    raise();
    activateWindow();
}

void DocumentsWindow::showEvent(QShowEvent* event) {
    listTemplates();
    listFields();
    showRecords();
    showPdfChoices();
    FormWindow::showEvent(event);
}

// The templates of the folder, by name as Portuguese sorts names; the one chosen before stays
// chosen. The Modelos folder of the settings is made the first time.
void DocumentsWindow::listTemplates() {
    const QString folder = templatesFolder();
    const QString chosen = ui.ListModelos->currentItem() ? ui.ListModelos->currentItem()->text() : QString();
    const QSignalBlocker quiet(ui.ListModelos);
    ui.ListModelos->clear();
    if (m_chosenTemplatesFolder.isEmpty() && !m_folders.meudir.isEmpty())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        ui.LabelPasta->setText(QStringLiteral("A pasta dos modelos não foi encontrada: %1")
                                   .arg(QDir::toNativeSeparators(folder)));
        showChosenTemplate();
        return;
    }
    ui.LabelPasta->setText(QStringLiteral("Modelos da pasta %1").arg(Folders::shownPath(folder)));
    ui.LabelPasta->setToolTip(QDir::toNativeSeparators(folder));
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Readable)) {
        if (DocumentTemplate::isTemplateName(name))
            names.append(name);
    }
    QCollator portuguese(QLocale(QLocale::Portuguese, QLocale::Brazil));
    portuguese.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), portuguese);
    ui.ListModelos->addItems(names);
    const QList<QListWidgetItem*> again = ui.ListModelos->findItems(chosen, Qt::MatchExactly);
    ui.ListModelos->setCurrentRow(again.isEmpty() ? (names.isEmpty() ? -1 : 0)
                                                  : ui.ListModelos->row(again.first()));
    showChosenTemplate();
}

// Every field a template may use, under the register page it stands on, with the titles also
// accepted for it (the default title of a field the office renamed).
void DocumentsWindow::listFields() {
    const RecordFields fields(m_titles);
    ui.ListCampos->clear();
    QTreeWidgetItem* group = nullptr;
    for (const DocumentFields::Field& field : fields.catalogue().fields()) {
        if (!group || group->text(0) != field.group) {
            group = new QTreeWidgetItem(ui.ListCampos, {field.group});
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
            group->setFlags(Qt::ItemIsEnabled);
        }
        QStringList others;
        for (const QString& other : field.otherTitles)
            others.append(DocumentFields::written(other));
        auto* item = new QTreeWidgetItem(
            group, {DocumentFields::written(field.title), others.join(QStringLiteral(", "))});
        item->setData(0, Qt::UserRole, field.title);
    }
    ui.ListCampos->expandAll();
}

// What the chosen template holds: the fields it uses, and those the records do not have.
void DocumentsWindow::showChosenTemplate() {
    QListWidgetItem* item = ui.ListModelos->currentItem();
    ui.BtnGerar->setEnabled(item != nullptr);
    ui.BtnGerarTodos->setEnabled(item != nullptr);
    if (!item) {
        ui.LabelModelo->setStyleSheet(QString());
        ui.LabelModelo->setText(
            ui.ListModelos->count() == 0
                ? QStringLiteral("Nenhum modelo na pasta. Ponha nela um documento ou modelo do Word "
                                 "(.docx, .dotx), do LibreOffice Writer (.odt, .ott) ou uma carta (.htm) "
                                 "com os campos entre chaves duplas, como {{Nome}}.")
                : QString());
        return;
    }
    // What needs the user's attention stands out.
    const auto say = [this](const QString& text, bool warning) {
        ui.LabelModelo->setText(text);
        ui.LabelModelo->setStyleSheet(warning ? QStringLiteral("color: #a01010;") : QString());
    };
    try {
        const DocumentTemplate chosen(templatesFolder() + item->text());
        const RecordFields fields(m_titles);
        const QStringList unknown = fields.unknownIn(chosen);
        const QStringList problems = chosen.problems();
        const QStringList unfilled = chosen.unfilled();
        QString text = QStringLiteral("%L1 campo(s) neste modelo.").arg(chosen.fields().size());
        if (!unknown.isEmpty())
            text +=
                QStringLiteral(" O Velmora não conhece: %1").arg(listedFields(unknown).replace(u'\n', u' '));
        if (!problems.isEmpty())
            text += QStringLiteral(" Chaves que não formam um campo: %1")
                        .arg(listed(problems).replace(u'\n', QStringLiteral("; ")));
        if (!unfilled.isEmpty())
            text += QStringLiteral(" Campos em partes que o Velmora não preenche: %1")
                        .arg(listed(unfilled).replace(u'\n', QStringLiteral("; ")));
        for (const QString& left : chosen.leftOut())
            text += u' ' + left;
        say(text, !unknown.isEmpty() || !problems.isEmpty() || !unfilled.isEmpty());
    } catch (const AppError& error) {
        say(error.message(), true);
    }
}

void DocumentsWindow::showRecords() {
    SharedTable* table = m_data ? m_data->ADOTable1 : nullptr;
    if (!table || !table->active()) {
        ui.LabelRegistros->setText(QStringLiteral("A base de dados não está aberta."));
        return;
    }
    const QString name = table->currentRow() >= 0 ? table->fieldText(QStringLiteral("AGE_NOME")) : QString();
    QString text = table->currentRow() >= 0 ? QStringLiteral("Registro atual: %1 (nº %2).")
                                                  .arg(name.isEmpty() ? QStringLiteral("sem nome") : name,
                                                       table->fieldText(Columns::kCodigo))
                                            : QStringLiteral("Nenhum registro atual.");
    text += QStringLiteral(" Registros à vista no cadastro: %L1").arg(table->recordCount());
    text += table->filtered() ? QStringLiteral(", com a busca ou o filtro em uso.") : QStringLiteral(".");
    ui.LabelRegistros->setText(text);
}

// PDFs need LibreOffice Writer; the PDF of them all, qpdf too.
void DocumentsWindow::showPdfChoices() {
    const bool writer = PdfConverter::isInstalled();
    ui.CheckPDF->setEnabled(writer);
    ui.CheckPDF->setToolTip(writer ? QStringLiteral("Um PDF de cada documento, feito pelo LibreOffice")
                                   : PdfConverter::notInstalledText());
    if (!writer)
        ui.CheckPDF->setChecked(false);
    const bool qpdf = PdfJoiner::isInstalled();
    ui.CheckPDFUnico->setEnabled(ui.CheckPDF->isChecked() && qpdf);
    ui.CheckPDFUnico->setToolTip(qpdf ? QString() : PdfJoiner::notInstalledText());
}

void DocumentsWindow::openTemplatesFolder() {
    const QString folder = templatesFolder();
    if (!QFileInfo(folder).isDir()) {
        Dialogs::message(this, QStringLiteral("A pasta dos modelos não foi encontrada: %1")
                                   .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        Dialogs::message(
            this, QStringLiteral("Não foi possível abrir a pasta %1.").arg(QDir::toNativeSeparators(folder)));
}

void DocumentsWindow::copyField(QTreeWidgetItem* item) {
    const QString title = item->data(0, Qt::UserRole).toString();
    if (title.isEmpty())
        return;
    QApplication::clipboard()->setText(DocumentFields::written(title));
    ui.LabelSituacao->setText(
        QStringLiteral("%1 copiado: cole-o no modelo.").arg(DocumentFields::written(title)));
}

std::optional<DocumentTemplate> DocumentsWindow::chosenTemplate(const RecordFields& fields) {
    QListWidgetItem* item = ui.ListModelos->currentItem();
    if (!item) {
        Dialogs::message(this, QStringLiteral("Escolha um modelo na lista."));
        return std::nullopt;
    }
    try {
        DocumentTemplate chosen(templatesFolder() + item->text());
        const QStringList unknown = fields.unknownIn(chosen);
        const QStringList problems = chosen.problems();
        const QStringList unfilled = chosen.unfilled();
        if ((!unknown.isEmpty() || !problems.isEmpty() || !unfilled.isEmpty()) &&
            Dialogs::ask(this, questionAbout(item->text(), unknown, problems, unfilled),
                         QStringLiteral("Documentos"), Dialogs::Icon::Question,
                         {Dialogs::Button::Yes, Dialogs::Button::No},
                         Dialogs::Button::No) != Dialogs::Button::Yes)
            return std::nullopt;
        return chosen;
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return std::nullopt;
    }
}

bool DocumentsWindow::recordsReady() {
    SharedTable* table = m_data ? m_data->ADOTable1 : nullptr;
    if (!table || !table->active()) {
        Dialogs::message(this, QStringLiteral("A conexão com a base de dados não está aberta."));
        return false;
    }
    if (table->editing()) {
        Dialogs::message(this,
                         QStringLiteral("Grave ou cancele o registro que está sendo alterado no cadastro "
                                        "antes de gerar documentos."));
        return false;
    }
    return true;
}

QString DocumentsWindow::chooseFolder() {
    QString suggested = m_lastFolder;
    if (suggested.isEmpty() || !QFileInfo(suggested).isDir())
        suggested = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(suggested).isDir())
        suggested = QDir::homePath();
    const QString folder =
        Dialogs::existingFolder(this, QStringLiteral("Pasta onde gravar os documentos"), suggested);
    if (!folder.isEmpty())
        m_lastFolder = folder;
    return folder;
}

QStringList DocumentsWindow::officeTexts() const {
    return DocumentFields::officeTexts(m_clock.today(), m_officeCity);
}

void DocumentsWindow::BtnGerarClick() {
    if (!recordsReady())
        return;
    SharedTable* table = m_data->ADOTable1;
    if (table->currentRow() < 0) {
        Dialogs::message(this, QStringLiteral("Não há registro atual no cadastro."));
        return;
    }
    const RecordFields fields(m_titles);
    std::optional<DocumentTemplate> chosen = chosenTemplate(fields);
    if (!chosen)
        return;
    // The record as the base holds it now, not as this station last read it.
    const qint64 code = table->fieldText(Columns::kCodigo).toLongLong();
    RecordReader reader(m_data->ADOConnection1->database(), {code}, fields.columns());
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    DocumentRun made(*chosen, fields, officeTexts(), folder);
    if (!run(made, reader, false))
        return;
    if (made.documents().isEmpty()) {
        Dialogs::message(
            this,
            QStringLiteral("O registro nº %1 não está mais na base: outra estação o excluiu.").arg(code));
        return;
    }
    offerToOpen(made);
}

void DocumentsWindow::BtnGerarTodosClick() {
    if (!recordsReady())
        return;
    SharedTable* table = m_data->ADOTable1;
    if (table->recordCount() == 0) {
        Dialogs::message(this, QStringLiteral("Não há registros à vista no cadastro."));
        return;
    }
    const RecordFields fields(m_titles);
    std::optional<DocumentTemplate> chosen = chosenTemplate(fields);
    if (!chosen)
        return;
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    RecordReader reader = table->reader(fields.columns());
    const PdfChoice pdfs = pdfChoice(true);
    const QString besides = pdfs.joined ? QStringLiteral(", com os seus PDFs e um PDF de todos,")
                            : pdfs.each ? QStringLiteral(", com os seus PDFs,")
                                        : QString();
    if (!Dialogs::confirm(
            this, QStringLiteral("Gerar %L1 documentos do modelo \"%2\"%3 na pasta %4?")
                      .arg(reader.count())
                      .arg(QFileInfo(chosen->path()).fileName(), besides, QDir::toNativeSeparators(folder))))
        return;
    DocumentRun made(*chosen, fields, officeTexts(), folder);
    if (run(made, reader, true))
        Dialogs::message(this, made.summary());
}

DocumentsWindow::PdfChoice DocumentsWindow::pdfChoice(bool everyRecord) const {
    const bool each = ui.CheckPDF->isEnabled() && ui.CheckPDF->isChecked();
    return {each, everyRecord && each && ui.CheckPDFUnico->isEnabled() && ui.CheckPDFUnico->isChecked()};
}

bool DocumentsWindow::run(DocumentRun& made, RecordReader& reader, bool everyRecord) {
    const PdfChoice pdfs = pdfChoice(everyRecord);
    try {
        ui.LabelSituacao->setText(QStringLiteral("Gravando os documentos..."));
        {
            const Progress::Scope progress(reader.count(), true);
            made.writeAll(reader, going);
        }
        if (pdfs.each && !made.documents().isEmpty()) {
            ui.LabelSituacao->setText(
                QStringLiteral("O LibreOffice está convertendo os documentos em PDF..."));
            const Progress::Scope progress(static_cast<int>(made.documents().size()), true);
            made.convert(*m_converter, going);
        }
        if (pdfs.joined && !made.pdfs().isEmpty()) {
            ui.LabelSituacao->setText(QStringLiteral("Juntando os PDFs..."));
            const Progress::Scope progress(0, true);
            made.join([] { return going(0); });
        }
    } catch (const AppError& error) {
        ui.LabelSituacao->clear();
        const QString text = error.message() + QStringLiteral("\n\n") + made.summary();
        if (Progress::cancelled())
            Dialogs::message(this, text);
        else
            Dialogs::error(this, text);
        return false;
    }
    ui.LabelSituacao->clear();
    return true;
}

// The document just made, or its PDF, opened with the program the desktop opens it with.
void DocumentsWindow::offerToOpen(const DocumentRun& made) {
    if (Dialogs::ask(this, made.summary() + QStringLiteral("\n\nAbrir agora?"), QStringLiteral("Documentos"),
                     Dialogs::Icon::Question, {Dialogs::Button::Yes, Dialogs::Button::No},
                     Dialogs::Button::Yes) != Dialogs::Button::Yes)
        return;
    const QString shown = made.pdfs().isEmpty() ? made.documents().first() : made.pdfs().first();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(shown)))
        Dialogs::message(this, QStringLiteral("Não há neste computador um programa que abra \"%1\".")
                                   .arg(QFileInfo(shown).fileName()));
}
