#include "app/application.h"
#include "common/folders.h"
#include "common/instancelock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstring>
#include <unistd.h>

namespace {

// Qt's own dialogs show dates in the system's time format, which Qt reads once, while its
// libraries are loaded, before the program runs: when the environment names another, the
// program starts again with the Brazilian one. A format the user forces for everything
// (LC_ALL) is kept.
void useBrazilianDates(char* argv[]) {
    if (qEnvironmentVariableIsSet("LC_ALL") || qgetenv("LC_TIME") == "pt_BR.UTF-8")
        return;
    qputenv("LC_TIME", "pt_BR.UTF-8");
    ::execv("/proc/self/exe", argv); // on failure the program goes on with the dates as they are
}

bool asksTheTerminal(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

// --help and --version answer on the terminal, without a display. Every other argument
// goes to Qt as before (-platform, -style, ...: see velmora(1)).
[[noreturn]] void answerTheTerminal(int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(Folders::GetVersion());
    Application::speakPortuguese();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cadastro de processos do escritório de advocacia. Aceita também as opções "
                       "do Qt, como -platform e -style; o manual velmora(1) diz quais."));
    // Qt's own help option would also offer --help-all, whose list of Qt's options a
    // program without windows cannot give.
    parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra as opções e termina.")});
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(QCoreApplication::arguments()); // Qt's options among them are no error
    if (parser.isSet(version))
        parser.showVersion();
    parser.showHelp();
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksTheTerminal(argc, argv))
        answerTheTerminal(argc, argv);
    useBrazilianDates(argv);
    // The browser's sandbox cannot run for the superuser (an installer's shell, a
    // container); Chromium then refuses to start at all.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The report window's browser shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    Application::speakPortuguese();
    QApplication::setWindowIcon(Application::icon());
    QGuiApplication::setDesktopFileName(Application::kDesktopId);
    InstanceLock lock;
    const auto app = Application::launch(Folders::devolvebarra(QApplication::applicationDirPath()), lock);
    if (!app)
        return 0;
    return QApplication::exec();
}
