// The program driven from the keyboard: a letter under Alt for every menu and entry, the
// F-keys of the lists an office opens every morning from any window, Escape closing every
// window that has a button to close it, and Enter confirming in the lawyers' and the link
// boxes.

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/smallwindows.h"
#include "controls.h"
#include "deadlines/weekwindow.h"
#include "publications/lawyerswindow.h"
#include "publications/publicationswindow.h"
#include "publications/recordchooser.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

struct Office {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    Office() {
        env.install();
        env.addRecords({{{"AGE_NOME", "Maria Souza"}}});
        app = startProgram(env);
        app->ver()->Timer1Timer();
    }
};

// The letter a text shows underlined ("&Acessar": "a"); empty for none.
QString mnemonicOf(const QString& text) {
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower() : QString();
}

// The captions of the buttons that close a window.
bool closes(const QAbstractButton* button) {
    static const QStringList captions{"Fechar", "Sair", "Cancelar", "OK"};
    return captions.contains(button->text().remove(u'&').trimmed());
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

  private slots:
    // Each menu of the bar and each entry shown has a letter of its own among its neighbours.
    void everyMenuHasItsLetters() {
        Office office;
        auto* bar = office.app->principal()->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        QVERIFY(bar);
        QStringList menuLetters;
        for (QAction* menuAction : bar->actions()) {
            const QString letter = mnemonicOf(menuAction->text());
            QVERIFY2(!letter.isEmpty(), qPrintable(menuAction->text()));
            QVERIFY2(!menuLetters.contains(letter), qPrintable(menuAction->text()));
            menuLetters << letter;
            QStringList entryLetters;
            for (QAction* entry : menuAction->menu()->actions()) {
                if (entry->isSeparator() || !entry->isVisible())
                    continue;
                const QString entryLetter = mnemonicOf(entry->text());
                QVERIFY2(!entryLetter.isEmpty(), qPrintable(entry->text()));
                QVERIFY2(!entryLetters.contains(entryLetter), qPrintable(entry->text()));
                entryLetters << entryLetter;
            }
        }
        QCOMPARE(menuLetters, (QStringList{"a", "c", "b", "r", "j"}));
    }

    // F6, F7 and F8 open the lists of every morning, from the main window and from any other.
    void fKeysOpenTheOfficesLists_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window");
        QTest::newRow("F6") << int(Qt::Key_F6) << QStringLiteral("TFRM_PrazosSemana");
        QTest::newRow("F7") << int(Qt::Key_F7) << QStringLiteral("TFRM_Publicacoes");
        QTest::newRow("F8") << int(Qt::Key_F8) << QStringLiteral("TFRM_AndamentosNovos");
    }
    void fKeysOpenTheOfficesLists() {
        QFETCH(int, key);
        QFETCH(QString, window);
        Office office;
        const auto opened = [&] {
            for (QWidget* shown : QApplication::topLevelWidgets())
                if (shown->objectName() == window)
                    return shown->isVisible();
            return false;
        };
        QApplication::setActiveWindow(office.app->principal());
        QTest::keyClick(office.app->principal(), static_cast<Qt::Key>(key));
        QVERIFY(opened());
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->objectName() == window)
                shown->hide();
        RegisterWindow* cadastro = openRegister(*office.app, 1);
        QTest::keyClick(control<QWidget>(cadastro, "DBnome"), static_cast<Qt::Key>(key));
        QVERIFY(opened());
    }

    // F1 on a desktop without a PDF reader says so, and where the manual is.
    void helpWithoutAReaderSaysWhereItIs() {
        Office office;
        const QString help = office.env.settingsFolder() + QStringLiteral("ajuda.pdf");
        QFile pdf(help);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        // No xdg-mime to name a reader.
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toUtf8());
        QApplication::setActiveWindow(office.app->principal());
        QTest::keyClick(office.app->principal(), Qt::Key_F1);
        qputenv("PATH", path);
        QCOMPARE(office.dialogs.texts(),
                 QStringList{QStringLiteral("O programa de leitura de arquivos PDF não está instalado.\n\nO "
                                            "manual está em:\n") +
                             QDir::toNativeSeparators(help)});
    }

    // Escape does what each window's closing button does; the register keeps Escape for
    // cancelling the record being edited, and the main window for nothing.
    void escapeClosesEveryWindow() {
        Office office;
        QStringList checked;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The wait box's "Cancelar" asks the work it waits for to stop, which then closes it.
            if (window == office.app->principal() || window == office.app->cadastro() ||
                window == office.app->espere() || qobject_cast<QMenu*>(window) ||
                window->objectName().isEmpty())
                continue;
            window->show();
            QApplication::setActiveWindow(window);
            QApplication::processEvents();
            const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
            if (std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton* button) {
                    return button->isVisible() && button->isEnabled() && closes(button);
                })) {
                window->hide();
                continue;
            }
            QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(focused, Qt::Key_Escape);
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
            checked << window->objectName();
        }
        QVERIFY2(checked.size() > 20, qPrintable(checked.join(u' ')));
        for (const char* name : {"TFRM_Prazos", "TFRM_PrazosSemana", "TFRM_Publicacoes", "TFRM_Impressao",
                                 "TFRM_VincularRegistro", "TFRM_Advogados", "TFRM_Splash", "TFRM_Andamentos",
                                 "TFRM_AndamentosNovos"})
            QVERIFY2(checked.contains(QString::fromUtf8(name)), name);

        // The register: Escape cancels the record being edited and leaves the window open.
        RegisterWindow* cadastro = openRegister(*office.app, 1);
        auto* name = control<QLineEdit>(cadastro, "DBnome");
        name->setFocus();
        typeText(name, QStringLiteral(" Albuquerque"));
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(cadastro->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Maria Souza"));
    }

    // Enter in any field of a new lawyer includes the lawyer.
    void enterIncludesALawyer_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("nome") << QStringLiteral("EditNomeAdvogado");
        QTest::newRow("OAB") << QStringLiteral("EditOAB");
        QTest::newRow("UF") << QStringLiteral("ComboUFOAB");
    }
    void enterIncludesALawyer() {
        QFETCH(QString, field);
        Office office;
        LawyersWindow* window = office.app->advogados();
        window->open();
        QApplication::setActiveWindow(window);
        control<QLineEdit>(window, "EditNomeAdvogado")->setText(QStringLiteral("Ana Conceição Müller"));
        control<QLineEdit>(window, "EditOAB")->setText(QStringLiteral("123.456"));
        control<QComboBox>(window, "ComboUFOAB")->setCurrentText(QStringLiteral("SP"));
        QWidget* typed = control<QWidget>(window, field.toUtf8().constData());
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_Return);
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
        QCOMPARE(control<QTableWidget>(window, "GridAdvogados")->rowCount(), 1);
        QCOMPARE(control<QTableWidget>(window, "GridAdvogados")->item(0, 1)->text(),
                 QStringLiteral("123456/SP"));
    }

    // Enter links the record chosen: from the search once its records are shown (typing
    // faster than the search looks them up finds them first), and from the list.
    void enterLinksTheChosenRecord() {
        const QList<PublicationStore::FoundRecord> records = {
            {7, QStringLiteral("Joaquim Mendes"), QStringLiteral("1002345-60.2026.8.26.0114"), QString()},
            {9, QStringLiteral("José Rodrigues"), QStringLiteral("1009999-55.2024.8.26.0114"), QString()}};
        QStringList searched;
        RecordChooser chooser(
            [&](const QString& typed) {
                searched << typed;
                return typed.isEmpty() ? QList<PublicationStore::FoundRecord>() : records;
            },
            nullptr);
        QList<qint64> linked;
        connect(&chooser, &RecordChooser::recordChosen, this, [&](qint64, qint64 code) { linked << code; });
        chooser.choose(102, QStringLiteral("Publicação de 09/03/2026"), QString());
        QApplication::setActiveWindow(&chooser);
        auto* search = control<QLineEdit>(&chooser, "EditProcurarRegistro");
        QTest::keyClicks(search, QStringLiteral("jo"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(searched.last(), QStringLiteral("jo"));
        QVERIFY(linked.isEmpty());
        QVERIFY(chooser.isVisible());
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(linked, QList<qint64>{7});
        QVERIFY(!chooser.isVisible());

        chooser.choose(103, QStringLiteral("Publicação de 10/03/2026"), QStringLiteral("jo"));
        QApplication::setActiveWindow(&chooser);
        auto* grid = control<QTableWidget>(&chooser, "GridRegistros");
        grid->setFocus();
        grid->selectRow(1);
        QTest::keyClick(grid, Qt::Key_Enter);
        QCOMPARE(linked, (QList<qint64>{7, 9}));
    }
};

VELMORA_WINDOW_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
