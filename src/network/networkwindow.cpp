#include "networkwindow.h"

#include "common/apperror.h"
#include "common/dialogs.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "storage/nativequery.h"
#include "storage/server.h"

#include <QFile>
#include <QFileInfo>

NetworkWindow::NetworkWindow(ProgramFolders& folders, QWidget* parent)
    : FormWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_folders(folders) {
    connect(ui.Button1, &QPushButton::clicked, this, &NetworkWindow::Button1Click);
    connect(ui.Button2, &QPushButton::clicked, this, &NetworkWindow::Button2Click);
    connect(ui.Button3, &QPushButton::clicked, this, &QWidget::hide);
    closeOnEscape(ui.Button3);
    connect(ui.Button4, &QPushButton::clicked, this, &NetworkWindow::Button4Click);
    connect(ui.BtnServidor, &QPushButton::clicked, this, &NetworkWindow::BtnServidorClick);
    connect(ui.BtnTestarConexao, &QPushButton::clicked, this, &NetworkWindow::BtnTestarConexaoClick);
    centreOnScreen();
}

namespace {

void sayWhatAServerTextIs(QWidget* window) {
    Dialogs::message(window, QStringLiteral("O endereço de um servidor começa com postgresql://, por exemplo "
                                            "postgresql://servidor/velmora?user=maria."));
}

} // namespace

QString NetworkWindow::acceptServerText(const QString& text) {
    const Server::StationText kept = Server::stationText(text);
    if (!kept.password.isEmpty()) {
        m_typed = {kept.text, kept.password};
        Dialogs::message(
            this,
            QStringLiteral("A senha foi retirada do texto de conexão e não será gravada. Ela fica só na "
                           "memória enquanto o programa estiver aberto; depois, será pedida ao conectar, ou "
                           "lida do arquivo ~/.pgpass desta estação, se estiver nele."));
    }
    return kept.text;
}

void NetworkWindow::BtnServidorClick() {
    const QString text = ui.EServidor->text().trimmed();
    if (!Database::isServerText(text)) {
        sayWhatAServerTextIs(this);
        return;
    }
    try {
        const QString kept = acceptServerText(text);
        ui.EServidor->setText(kept);
        setFolderText(kept);
    } catch (const AppError& error) {
        Dialogs::message(this, error.message());
    }
}

// The text as typed: a server's connection text in its box is tested as a server before
// "Usar servidor" makes it the location; with the box empty, the location shown.
void NetworkWindow::BtnTestarConexaoClick() {
    const QString typed = ui.EServidor->text().trimmed();
    if (!typed.isEmpty() && !Database::isServerText(typed)) {
        sayWhatAServerTextIs(this);
        return;
    }
    const QString text = typed.isEmpty() ? folderText().trimmed() : typed;
    if (!Database::isServerText(text)) {
        const QString base = Folders::devolvebarra(text) + SettingsFiles::kBase;
        Dialogs::message(this, QFileInfo(base).isFile()
                                   ? QStringLiteral("A base de dados foi encontrada em %1.").arg(base)
                                   : QStringLiteral("Base não localizada em: ") + base);
        return;
    }
    try {
        Connection probe;
        probe.setPasswordPrompt(m_data->ADOConnection1->passwordPrompt());
        probe.setConnectionString(acceptServerText(text));
        probe.usePasswordOf(*m_data->ADOConnection1);
        if (m_typed.text == probe.connectionString())
            probe.setPassword(m_typed.password);
        probe.open();
        const qint64 records =
            NativeQuery::integers(probe.database(), QStringLiteral("SELECT count(*) FROM clientes"), {})
                .value(0);
        Dialogs::message(
            this,
            QStringLiteral("A conexão com o servidor funciona: a base tem %L1 registro(s).").arg(records));
    } catch (const AppError& error) {
        Dialogs::message(this, QStringLiteral("A conexão com o servidor falhou.\n\n") + error.message());
    }
}

void NetworkWindow::Button1Click() {
    const QString chosen =
        Dialogs::openFileName(this, QStringLiteral("Localizar Base"), QStringLiteral("Base de dados (*.mdb)"),
                              QStringLiteral("base.mdb"));
    setFolderText(chosen.isEmpty() ? QString() : QFileInfo(chosen).absolutePath());
    // A folder chosen replaces a server typed before.
    if (!chosen.isEmpty())
        ui.EServidor->clear();
}

void NetworkWindow::Button2Click() {
    try {
        connectToFolder();
    } catch (const AppError& error) {
        // A server says why; a folder keeps its old short answer.
        const bool server = Database::isServerText(folderText());
        Dialogs::message(this,
                         server ? QStringLiteral("falha!\n\n") + error.message() : QStringLiteral("falha!"));
        return;
    }
    Dialogs::message(this, QStringLiteral("as configurações foram realizadas"));
}

// Stores the location before trying it, so that a folder that fails now is still tried at
// the next start. Every failure throws.
void NetworkWindow::connectToFolder() {
    ProgramFolders* principal = &m_folders;
    DataModule* data = m_data;
    const QString rede = principal->meudir + SettingsFiles::kRede;
    if (Database::isServerText(folderText())) {
        // Checked, and its password taken out, before anything is closed or written.
        const QString server = acceptServerText(folderText());
        setFolderText(server);
        if (data->ADOConnection1->connected())
            data->ADOConnection1->close();
        data->ADOTable1->close();
        TextFile::writeText(rede, server, TextFile::Access::OwnerOnly);
        data->ADOConnection1->setConnectionString(server);
        if (m_typed.text == server)
            data->ADOConnection1->setPassword(m_typed.password);
        data->ADOConnection1->open();
        data->ADOTable1->open();
        return;
    }
    if (data->ADOConnection1->connected())
        data->ADOConnection1->close();
    data->ADOTable1->close();
    TextFile::writeText(rede, folderText(), TextFile::Access::OwnerOnly);
    if (!folderText().isEmpty()) {
        principal->minhabase = Folders::devolvebarra(folderText());
    } else {
        const QString programData = Folders::dataFolder(principal->meuexe);
        if (!QFileInfo::exists(programData + u'/' + SettingsFiles::kBase)) {
            Dialogs::message(this, QStringLiteral("Base não localizada em: ") + programData);
            throw AppError(QStringLiteral("Base não localizada"));
        }
        principal->minhabase = programData + u'/';
    }
    data->ADOConnection1->setConnectionString(Connection::networkText(principal->minhabase));
    data->ADOConnection1->open();
    data->ADOTable1->open();
}

void NetworkWindow::Button4Click() {
    QFile::remove(m_folders.meudir + SettingsFiles::kRede);
    Dialogs::message(this, QStringLiteral("para que as configurações sejam efetuadas reinicie o programa"));
}
