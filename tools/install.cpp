// Plays the installer: creates what the program expects to find and never creates
// itself. Nothing the office made is overwritten.
//   <data folder>/base.mdb            an empty case database (table clientes); the data
//                                     folder is the program folder's Dados, or the one the
//                                     installation names (Folders::dataFolder)
//   <settings folder>/Dados/comarcas/ the per-user settings folder with its lists folder,
//                                     the list of states holding the 27 federative units
//   <settings folder>/prazos.txt      the usual deadlines offered for a new deadline
//   <settings folder>/Modelos/        the folder of the office's document templates
//   <settings folder>/ajuda.pdf       the help document, replaced when this version's differs
//
//   velmora-install             both parts
//   velmora-install --dados     only the base (an administrator, once)
//   velmora-install --usuario   only the settings folder of the user who runs it
//   velmora-install --servidor URI [--dono NOME]   the office's database on a PostgreSQL
//                                    server made ready, run once by the server's administrator
//                                    (as postgres over the local socket): the owner role, the
//                                    staff role velmora_equipe, the tables and every right
//   velmora-install --enviar PASTA URI   the base.mdb of a folder sent to that server's empty
//                                        database
//   velmora-install --help, --version   what the manual page velmora-install(1) says too

#include "common/apperror.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "courts/usualdeadlines.h"
#include "data/schema.h"
#include "network/sendtoserver.h"
#include "register/citylists.h"
#include "storage/server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>
#include <QTranslator>
#include <termios.h>
#include <unistd.h>

namespace {

QTextStream out(stdout);

void makeFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
}

void createDatabase(const QString& path) {
    Schema::create(Database::openFile(path, true));
}

void installDatabase(const QString& programFolder) {
    const QString dataFolder = Folders::dataFolder(programFolder);
    makeFolder(dataFolder);
    const QString base = dataFolder + u'/' + SettingsFiles::kBase;
    if (!QFileInfo::exists(base)) {
        createDatabase(base);
        out << "Base criada: " << base << Qt::endl;
    }
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The help built beside the programs, or the one installed with the program's data files.
QString helpSource(const QString& programFolder) {
    for (const QString& candidate :
         {programFolder + SettingsFiles::kHelp,
          programFolder + QStringLiteral(VELMORA_HELP_FROM_PROGRAM "/") + SettingsFiles::kHelp}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

void installHelp(const QString& programFolder, const QString& settingsFolder) {
    const QString source = helpSource(programFolder);
    if (source.isEmpty())
        return;
    const QByteArray help = fileBytes(source);
    const QString target = settingsFolder + SettingsFiles::kHelp;
    if (QFileInfo::exists(target) && fileBytes(target) == help)
        return;
    TextFile::writeBytes(target, help);
    out << "Ajuda instalada: " << target << Qt::endl;
}

void installUserSettings(const QString& programFolder) {
    const QString settingsFolder = Folders::settingsFolder();
    makeFolder(settingsFolder + SettingsFiles::kListsFolder);
    makeFolder(settingsFolder + SettingsFiles::kTemplatesFolder);
    const QString states = settingsFolder + SettingsFiles::kStates;
    if (!QFileInfo::exists(states)) {
        TextFile::writeLines(states, CityLists::brazilianStates());
        out << "Lista de estados criada: " << states << Qt::endl;
    }
    const QString usualDeadlines = settingsFolder + SettingsFiles::kUsualDeadlines;
    if (!QFileInfo::exists(usualDeadlines)) {
        UsualDeadlines::write(usualDeadlines, UsualDeadlines::defaults());
        out << "Lista de prazos usuais criada: " << usualDeadlines << Qt::endl;
    }
    installHelp(programFolder, settingsFolder);
    out << "Pasta de configurações: " << settingsFolder << Qt::endl;
}

// The password of a server, read from the terminal without showing it, when libpq finds
// none (~/.pgpass, the service file, PGPASSWORD).
QString passwordFromTerminal(const QString& server) {
    QTextStream prompt(stderr);
    prompt << "Senha para " << server << ": " << Qt::flush;
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    QTextStream input(stdin);
    const QString typed = input.readLine();
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    prompt << Qt::endl;
    return typed;
}

Database openServer(const QString& connectionText) {
    try {
        return Database::openServer(connectionText);
    } catch (const PasswordNeeded&) {
        return Database::openServer(connectionText,
                                    passwordFromTerminal(Server::displayName(connectionText)));
    }
}

// --servidor: the office's database on its server made ready, by the server's administrator
// (or, to bring it up to date, by its owner).
void prepareServer(const QString& connectionText, const QString& owner) {
    const Database db = openServer(connectionText);
    const QStringList notes = Schema::prepareServer(db, owner);
    out << "Base preparada no servidor: " << db.name() << Qt::endl;
    for (const QString& note : notes)
        out << "  " << note << Qt::endl;
    out << "Para cada membro da equipe, como postgres no servidor (sudo -u postgres psql):" << Qt::endl
        << "    CREATE ROLE maria LOGIN PASSWORD 'senha de maria' IN ROLE " << Schema::kStaffRole << ";"
        << Qt::endl
        << "ou, para um login que já existe:" << Qt::endl
        << "    GRANT " << Schema::kStaffRole << " TO <login>;" << Qt::endl;
}

// --enviar: the base of a folder sent to the office's server; its stations are told at
// their next start.
void sendBase(const QString& folder, const QString& connectionText) {
    const Database db = openServer(connectionText);
    Schema::upgrade(db);
    const SendToServer::Sent sent =
        SendToServer::send(Folders::devolvebarra(folder) + SettingsFiles::kBase, db);
    out << "Base enviada ao servidor " << db.name() << ": " << sent.records << " registro(s) e "
        << sent.events << " evento(s) de histórico, conferidos." << Qt::endl
        << "A base antiga foi guardada como " << sent.keptAs << "; as estações que a usavam passam "
        << "ao servidor no próximo início do programa." << Qt::endl;
}

// Qt's own words of the help (usage, options, the help and version options) in Portuguese.
void speakPortuguese() {
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(Folders::GetVersion());
    speakPortuguese();
    const QString programFolder = Folders::devolvebarra(QCoreApplication::applicationDirPath());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Instala a base de dados e a pasta de configurações do Velmora; sem opções, "
                       "as duas. Nada do que o escritório fez é substituído."));
    // Qt's own help option would also offer --help-all, which has nothing more to say here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra as opções e termina."));
    parser.addOption(help);
    parser.addVersionOption();
    const QCommandLineOption databaseOnly(QStringLiteral("dados"),
                                          QStringLiteral("Só a base de dados vazia em %1, quando não há uma.")
                                              .arg(Folders::dataFolder(programFolder)));
    const QCommandLineOption userOnly(QStringLiteral("usuario"),
                                      QStringLiteral("Só a pasta de configurações de quem executa."));
    const QCommandLineOption server(
        QStringLiteral("servidor"),
        QStringLiteral("Prepara a base do escritório num servidor PostgreSQL (uma base vazia, ou uma já "
                       "preparada, que é atualizada), executado pelo administrador do servidor, por "
                       "exemplo sudo -u postgres velmora-install --servidor postgresql:///velmora."),
        QStringLiteral("URI"));
    const QCommandLineOption owner(
        QStringLiteral("dono"),
        QStringLiteral("Com --servidor: o papel dono da base, criado sem login quando não existe "
                       "(velmora, se não for dado)."),
        QStringLiteral("NOME"), QStringLiteral("velmora"));
    const QCommandLineOption send(
        QStringLiteral("enviar"),
        QStringLiteral("Envia a base.mdb da PASTA à base vazia do servidor URI (o segundo argumento)."),
        QStringLiteral("PASTA"));
    parser.addOptions({databaseOnly, userOnly, server, owner, send});
    parser.addPositionalArgument(QStringLiteral("URI"), QStringLiteral("O servidor, com --enviar."),
                                 QStringLiteral("[URI]"));
    parser.process(application);
    if (parser.isSet(help))
        parser.showHelp();
    const bool both = !parser.isSet(databaseOnly) && !parser.isSet(userOnly);
    try {
        if (parser.isSet(server)) {
            prepareServer(parser.value(server), parser.value(owner));
            return 0;
        }
        if (parser.isSet(send)) {
            if (parser.positionalArguments().size() != 1)
                parser.showHelp(2);
            sendBase(parser.value(send), parser.positionalArguments().constFirst());
            return 0;
        }
        if (both || parser.isSet(databaseOnly))
            installDatabase(programFolder);
        if (both || parser.isSet(userOnly))
            installUserSettings(programFolder);
    } catch (const AppError& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
