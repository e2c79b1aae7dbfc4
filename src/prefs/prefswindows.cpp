#include "prefswindows.h"

#include "officesettings.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "common/typinglimit.h"
#include "register/citylists.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

// ---- accents ----

AccentsDialog::AccentsDialog(const ProgramFolders& folders, QWidget* parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_folders(folders) {
    connect(ui.Rpacentos, &QRadioButton::toggled, this, &AccentsDialog::accentsAllowedChanged);
    connect(ui.Bgravar, &QPushButton::clicked, this, &AccentsDialog::BgravarClick);
    connect(ui.Bsair, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.Bsair);
    centreOnScreen();
}

void AccentsDialog::iniciar() {
    const QString path = m_folders.meudir + SettingsFiles::kAcentos;
    try {
        if (!TextFile::exists(path))
            return;
        const QStringList lines = TextFile::readLines(path);
        ui.Macentos->setPlainText(lines.join(u'\n'));
        (lines.value(0) == QStringLiteral("sim") ? ui.Rpacentos : ui.Rnacentos)->setChecked(true);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

void AccentsDialog::BgravarClick() {
    const QString line = accentsAllowed() ? QStringLiteral("sim") : QStringLiteral("não");
    ui.Macentos->setPlainText(line);
    try {
        TextFile::writeLine(m_folders.meudir + SettingsFiles::kAcentos, line);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

// ---- the list editor ----

ListEditor::ListEditor(const ProgramFolders& folders, QWidget* parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_folders(folders) {
    connect(ui.Bcidades, &QPushButton::clicked, this, &ListEditor::BcidadesClick);
    connect(ui.Bestados, &QPushButton::clicked, this, &ListEditor::BestadosClick);
    connect(ui.Button2, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.Button2);
}

void ListEditor::showEvent(QShowEvent* event) {
    try {
        for (const auto& [box, file] : {std::pair{ui.Rcidades, SettingsFiles::kCities},
                                        std::pair{ui.Restados, SettingsFiles::kStates}}) {
            if (const auto entries = CityLists::read(m_folders.meudir + file))
                box->setPlainText(entries->join(u'\n'));
        }
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    FormWindow::showEvent(event);
}

void ListEditor::saveList(QPlainTextEdit* box, const QString& file, bool cities) {
    const QString path = m_folders.meudir + file;
    try {
        TextFile::writeLines(path, CityLists::sorted(TextFile::splitLines(box->toPlainText())));
        const QStringList entries = CityLists::read(path).value_or(QStringList());
        box->setPlainText(entries.join(u'\n'));
        emit listSaved(cities, entries);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    Dialogs::message(this, QStringLiteral("Dados Gravados"));
}

void ListEditor::BcidadesClick() {
    saveList(ui.Rcidades, SettingsFiles::kCities, true);
}

void ListEditor::BestadosClick() {
    saveList(ui.Restados, SettingsFiles::kStates, false);
}

// ---- the drive letter ----

DriveDialog::DriveDialog(const ProgramFolders& folders, QWidget* parent)
    : FormWindow(parent), m_folders(folders) {
    ui.Cletra->setCurrentText(QStringLiteral("D"));
    ui.Cletra->lineEdit()->setMaxLength(1);
    connect(ui.Bletra, &QPushButton::clicked, this, &DriveDialog::BletraClick);
    connect(ui.Bsair, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.Bsair);
    centreOnScreen();
}

void DriveDialog::BletraClick() {
    ui.Memo1->setPlainText(ui.Cletra->currentText());
    try {
        TextFile::writeLine(m_folders.meudir + SettingsFiles::kLetra, ui.Cletra->currentText());
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
}

// ---- the office ----

OfficeDialog::OfficeDialog(const ProgramFolders& folders, QWidget* parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_folders(folders) {
    connect(ui.Bgravar, &QPushButton::clicked, this, &OfficeDialog::BgravarClick);
    connect(ui.Bsair, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.Bsair);
    connect(ui.BtnPastaModelos, &QPushButton::clicked, this, &OfficeDialog::chooseTemplatesFolder);
    limitName();
    centreOnScreen();
}

// A name typed or pasted past what a heading holds is cut there, and the window says so
// under it until the name is shorter.
void OfficeDialog::limitName() {
    auto* cut = new QLabel(this);
    cut->setObjectName(QStringLiteral("LabelNomeCortado"));
    cut->setWordWrap(true);
    cut->setStyleSheet(QStringLiteral("color: #8a4b00;"));
    cut->hide();
    ui.Campos->insertRow(1, QString(), cut);
    QLineEdit* name = ui.ENomeEscritorio;
    const int limit = name->maxLength();
    name->setMaxLength(32767);
    TypingLimit::set(name, limit, [cut](int most) {
        cut->setText(QStringLiteral("O nome aceita até %1 caracteres; o excesso foi cortado.").arg(most));
        cut->show();
    });
    connect(name, &QLineEdit::textChanged, cut, [cut, name, limit] {
        if (name->text().size() < limit)
            cut->hide();
    });
}

void OfficeDialog::iniciar() {
    try {
        m_saved = OfficeSettings::read(m_folders.meudir);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
    }
    fill(m_saved);
    emit settingsChanged(m_saved);
}

// Opened again, the window shows what is in force, not what was typed and left unsaved.
void OfficeDialog::showEvent(QShowEvent* event) {
    fill(m_saved);
    FormWindow::showEvent(event);
}

void OfficeDialog::fill(const OfficeSettings& settings) {
    ui.ENomeEscritorio->setText(settings.name);
    ui.ECidadeEscritorio->setText(settings.city);
    ui.EPastaModelos->setText(QDir::toNativeSeparators(settings.templatesFolder));
    ui.EPastaModelos->setPlaceholderText(
        Folders::shownPath(m_folders.meudir + SettingsFiles::kTemplatesFolder));
}

OfficeSettings OfficeDialog::settings() const {
    return {ui.ENomeEscritorio->text().simplified(), ui.ECidadeEscritorio->text().trimmed(),
            QDir::fromNativeSeparators(ui.EPastaModelos->text().trimmed())};
}

void OfficeDialog::chooseTemplatesFolder() {
    const QString current = settings().templatesFolder;
    const QString folder = Dialogs::existingFolder(this, QStringLiteral("Pasta dos modelos"),
                                                   current.isEmpty() ? m_folders.meudir : current);
    if (!folder.isEmpty())
        ui.EPastaModelos->setText(QDir::toNativeSeparators(folder));
}

void OfficeDialog::BgravarClick() {
    const OfficeSettings typed = settings();
    if (!typed.templatesFolder.isEmpty() && !QFileInfo(typed.templatesFolder).isDir()) {
        Dialogs::message(this, QStringLiteral("A pasta dos modelos não foi encontrada: %1")
                                   .arg(QDir::toNativeSeparators(typed.templatesFolder)));
        return;
    }
    try {
        typed.write(m_folders.meudir);
    } catch (const AppError& error) {
        Dialogs::error(this, error.message());
        return;
    }
    m_saved = typed;
    emit settingsChanged(m_saved);
    Dialogs::message(this, QStringLiteral("as configurações foram realizadas"));
}
