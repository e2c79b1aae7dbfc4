// The folder helpers and the installer.

#include "common/folders.h"
#include "files.h"
#include "testenvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList treeOf(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size());
    entries.sort();
    return entries;
}

} // namespace

class TestFolders : public QObject {
    Q_OBJECT

  private slots:
    void devolvebarra_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "/srv/x"
                               << "/srv/x/";
        QTest::newRow("ends with separator") << "/srv/x/"
                                             << "/srv/x/";
        QTest::newRow("blanks around") << "  /srv/x/ \t"
                                       << "/srv/x/";
        QTest::newRow("line breaks of a file") << "/srv/x\r\n\r\n"
                                               << "/srv/x/";
        QTest::newRow("empty") << ""
                               << "/";
        QTest::newRow("all blank") << " \r\n\t"
                                   << "/";
        QTest::newRow("inner line break stays") << "/a\r\n/b"
                                                << "/a\r\n/b/";
    }
    void devolvebarra() {
        QFETCH(QString, caminho);
        QFETCH(QString, folder);
        QCOMPARE(Folders::devolvebarra(caminho), folder);
    }

    // The home folder as "~", and only a whole folder of it.
    void shownPath_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("under home") << "/home/maria"
                                    << "/home/maria/.local/share/Modelos/"
                                    << "~/.local/share/Modelos/";
        QTest::newRow("home ending with a separator") << "/home/maria/"
                                                      << "/home/maria/Modelos"
                                                      << "~/Modelos";
        QTest::newRow("a name that only begins like home") << "/home/maria"
                                                           << "/home/mariana/Modelos"
                                                           << "/home/mariana/Modelos";
        QTest::newRow("elsewhere") << "/home/maria"
                                   << "/mnt/escritorio/modelos/"
                                   << "/mnt/escritorio/modelos/";
        QTest::newRow("home is the root") << "/"
                                          << "/srv/modelos"
                                          << "/srv/modelos";
    }
    void shownPath() {
        QFETCH(QString, home);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const QByteArray saved = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        const QString result = Folders::shownPath(path);
        qputenv("HOME", saved);
        QCOMPARE(result, shown);
    }

    void checkinteiro_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holdsDigit");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters and slashes") << "ab/cd/efgh" << false;
        QTest::newRow("other digits") << "٣ ５" << false;
        QTest::newRow("one digit at the end") << "abc9" << true;
        QTest::newRow("date") << "15/08/2020" << true;
    }
    void checkinteiro() {
        QFETCH(QString, text);
        QFETCH(bool, holdsDigit);
        QCOMPARE(Folders::checkinteiro(text), holdsDigit);
    }

    void settingsFolderFollowsXdgDataHome() {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/srv/perfis/ana");
        QCOMPARE(Folders::getdesktopdirectory(), QStringLiteral("/srv/perfis/ana"));
        QCOMPARE(Folders::settingsFolder(), QStringLiteral("/srv/perfis/ana/Belvoran/velmora7/"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(Folders::getdesktopdirectory(), QDir::homePath() + QStringLiteral("/.local/share"));
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(Folders::GetVersion(), QStringLiteral("7.0.0.2"));
    }

    // The program run from the folder it was installed into finds its base in the folder the
    // installation names; run from anywhere else (a build), in its own Dados.
    void dataFolder_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("installedDataFolder");
        QTest::addColumn<QString>("dataFolder");
        QTest::newRow("no folder named") << "usr/libexec/velmora/"
                                         << ""
                                         << "usr/libexec/velmora/Dados";
        QTest::newRow("installed") << "usr/libexec/velmora/"
                                   << "/var/lib/velmora/Dados/"
                                   << "/var/lib/velmora/Dados";
        QTest::newRow("installed, reached by a link") << "atalho/"
                                                      << "/var/lib/velmora/Dados"
                                                      << "/var/lib/velmora/Dados";
        QTest::newRow("a build") << "build/bin/"
                                 << "/var/lib/velmora/Dados"
                                 << "build/bin/Dados";
        QTest::newRow("inside the installed folder") << "usr/libexec/velmora/outra/"
                                                     << "/var/lib/velmora/Dados"
                                                     << "usr/libexec/velmora/outra/Dados";
    }
    void dataFolder() {
        QFETCH(QString, programFolder);
        QFETCH(QString, installedDataFolder);
        QFETCH(QString, dataFolder);
        QTemporaryDir root;
        const QString installed = root.filePath(QStringLiteral("usr/libexec/velmora"));
        QVERIFY(QDir().mkpath(installed + QStringLiteral("/outra")));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("build/bin"))));
        QVERIFY(QFile::link(installed, root.filePath(QStringLiteral("atalho"))));
        const QString expected = dataFolder.startsWith(u'/') ? dataFolder : root.filePath(dataFolder);
        QCOMPARE(Folders::dataFolder(root.filePath(programFolder), installed, installedDataFolder), expected);
        // Not installed: the installation's folder does not exist.
        QCOMPARE(Folders::dataFolder(root.filePath(QStringLiteral("build/bin/")),
                                     root.filePath(QStringLiteral("nada")), installedDataFolder),
                 root.filePath(QStringLiteral("build/bin/Dados")));
    }

    // The installer makes Dados/base.mdb beside itself and the settings folder with its
    // lists folder and the usual deadlines; a second run changes nothing.
    void installerCreatesTheFoldersOnce() {
        TestEnvironment env;
        const QString installer = env.programFolder() + QStringLiteral("velmora-install");
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_INSTALLER), installer));
        const auto run = [&installer] {
            QProcess process;
            process.start(installer, {});
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 0);
        };
        run();
        const QStringList program = treeOf(env.programFolder());
        QCOMPARE(program, (QStringList{"Dados", "Dados/base.mdb", "velmora-install"}));
        const QString dataHome = env.root() + QStringLiteral("data/");
        QCOMPARE(
            treeOf(dataHome),
            (QStringList{"Belvoran", "Belvoran/velmora7", "Belvoran/velmora7/Dados",
                         "Belvoran/velmora7/Dados/comarcas", "Belvoran/velmora7/Dados/comarcas/estados.txt",
                         "Belvoran/velmora7/Modelos", "Belvoran/velmora7/prazos.txt"}));
        // The states of Brazil, in the list editor's order and the settings files' form.
        const QString states = dataHome + QStringLiteral("Belvoran/velmora7/Dados/comarcas/estados.txt");
        QVERIFY(bytesOf(states).startsWith("AC\r\nAL\r\nAM\r\nAP\r\nBA\r\n"));
        QCOMPARE(bytesOf(states).count("\r\n"), 27);
        writeFile(states, "SP\r\n");
        // The usual deadlines, in Windows-1252 as the office's other lists.
        const QString deadlines = dataHome + QStringLiteral("Belvoran/velmora7/prazos.txt");
        QVERIFY(bytesOf(deadlines).contains("\r\nContesta\xE7\xE3o; 15; \xFAteis\r\n"));
        writeFile(deadlines, "Contestação; 15\r\n");

        env.addRecords({{{QStringLiteral("AGE_NOME"), QStringLiteral("Ana")}}});
        const QDateTime modified = QFileInfo(env.basePath()).lastModified();
        run();
        QCOMPARE(bytesOf(states), QByteArray("SP\r\n")); // never overwritten
        QCOMPARE(bytesOf(deadlines), QByteArray("Contestação; 15\r\n"));
        QCOMPARE(treeOf(env.programFolder()), program);
        QCOMPARE(env.recordCount(), 1);
        QCOMPARE(QFileInfo(env.basePath()).lastModified(), modified);
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
