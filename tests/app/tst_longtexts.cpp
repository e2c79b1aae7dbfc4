// Texts longer than any window: a record holding 11,400 characters in its fields, on a small
// screen. No window grows wider than the screen on any page; labels and grid cells show the
// text cut, whole in their tooltips; a paste beyond a field's limit is cut and the status
// line says so; a longer value the base already holds is kept whole.

#include "app/application.h"
#include "app/mainwindow.h"
#include "common/elidedlabel.h"
#include "controls.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "deadlines/deadlineswindow.h"
#include "history/historywindow.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryFile>

namespace {

// The screen the test runs on: a small laptop's.
constexpr QSize kScreen(800, 600);

const QString kLong = QString(11400, u'M');

QMap<QString, QString> longRecord() {
    QMap<QString, QString> record;
    for (const char* field : {"AGE_NOME", "AGE_ENDERECO", "AGE_BAIRRO", "AGE_CIDADE", "AGE_UF", "AGE_PROC",
                              "AGE_VARA", "AGE_ACAO", "AGE_ADV", "AGE_PCONT", "AGE_ADVCONT", "AGE_CIDADEpc",
                              "AGE_UFpc", "AGE_EMAIL", "AGE_ANOTACOES"})
        record.insert(QString::fromUtf8(field), kLong);
    record.insert(QStringLiteral("AGE_DTAAUDIENCIA"), QStringLiteral("10/03/2025"));
    return record;
}

struct Program {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    RegisterWindow* cadastro = nullptr;

    explicit Program(const QList<QMap<QString, QString>>& records) {
        env.install();
        env.addRecords(records);
        app = startProgram(env);
        cadastro = openRegister(*app, 0);
    }
    QTabWidget* pages() const { return control<QTabWidget>(cadastro, "Cliente"); }
    QString status() const { return control<QLabel>(cadastro, "LabelStatus")->text(); }
};

QRect screenRoom() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Pastes `text` where the caret is, as Ctrl+V does.
void paste(QWidget* edit, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QCOMPARE(screenRoom().size(), kScreen); }

    void noPageWiderThanTheScreen() {
        Program program({longRecord()});
        RegisterWindow* window = program.cadastro;
        for (int page = 0; page < program.pages()->count(); ++page) {
            program.pages()->setCurrentIndex(page);
            QApplication::processEvents();
            QVERIFY2(window->minimumSizeHint().width() <= kScreen.width(),
                     qPrintable(
                         QStringLiteral("page %1: %2 px").arg(page).arg(window->minimumSizeHint().width())));
            QVERIFY2(
                window->frameGeometry().width() <= kScreen.width(),
                qPrintable(QStringLiteral("page %1: %2 px").arg(page).arg(window->frameGeometry().width())));
            QVERIFY(window->minimumSizeHint().height() <= kScreen.height());
            QVERIFY(control<QPushButton>(window, "BtnSair")->geometry().right() < window->width());
        }
        // The name above pages 2 to 4 shows cut, whole in its tooltip.
        auto* name = control<ElidedLabel>(window, "DBText1");
        QCOMPARE(name->text(), kLong);
        QVERIFY(name->elided());
        QVERIFY(name->width() < kScreen.width());
        // Grid cells are as wide as a column may be, the rest cut.
        auto* grid = control<QTableView>(window, "DBAlfabetico");
        program.pages()->setCurrentIndex(5);
        QApplication::processEvents();
        QVERIFY(grid->columnWidth(1) <= 400);
        QCOMPARE(grid->textElideMode(), Qt::ElideRight);
        QCOMPARE(ElidedText::toolTip(kLong).size() < 2000, true);
    }

    // The window stays as it was after a restart too: nothing of the record's size is kept.
    void sameAfterARestart() {
        Program program({longRecord()});
        program.app.reset();
        program.app = startProgram(program.env);
        program.cadastro = openRegister(*program.app, 1);
        QApplication::processEvents();
        QVERIFY(program.cadastro->frameGeometry().width() <= kScreen.width());
    }

    void pasteCutAtTheLimit_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("title");
        QTest::newRow("author, Principal") << "DBAutorPrin" << 0 << "AGE_NOME" << 100 << "Autor";
        QTest::newRow("name, Autor") << "DBnome" << 1 << "AGE_NOME" << 100 << "Nome";
        QTest::newRow("address") << "DBendereco" << 1 << "AGE_ENDERECO" << 150 << "Endereço";
        QTest::newRow("case number") << "DBprocesso" << 2 << "AGE_PROC" << 30 << "Nº do Processo";
        QTest::newRow("opposing party") << "DBpcnome" << 4 << "AGE_PCONT" << 100 << "Nome";
    }
    void pasteCutAtTheLimit() {
        QFETCH(QString, edit);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(int, limit);
        QFETCH(QString, title);
        Program program({{{"AGE_NOME", "Ana"}}});
        program.pages()->setCurrentIndex(page);
        auto* box = control<QLineEdit>(program.cadastro, qPrintable(edit));
        box->selectAll();
        const QString pasted = QStringLiteral("1234567890 ").repeated(1040).left(11400);
        paste(box, pasted);
        QCOMPARE(box->text(), pasted.left(limit));
        QCOMPARE(program.status(), QStringLiteral("%1: o campo aceita até %2 caracteres; o excesso foi "
                                                  "cortado.")
                                       .arg(title)
                                       .arg(limit));
        QTest::mouseClick(control<QPushButton>(program.cadastro, "BtnGravar"), Qt::LeftButton);
        QVERIFY(program.dialogs.shown.isEmpty());
        QCOMPARE(program.env.storedText(1, field), pasted.left(limit));
        QVERIFY(program.cadastro->frameGeometry().width() <= kScreen.width());
    }

    // A value the base holds beyond the limit is shown and kept whole when another field is
    // changed; the user may shorten it but not lengthen it.
    void longerStoredValueKept() {
        const QString name = QString(300, u'N');
        Program program({{{"AGE_NOME", name}}});
        program.pages()->setCurrentIndex(1);
        auto* box = control<QLineEdit>(program.cadastro, "DBnome");
        QCOMPARE(box->text(), name);
        auto* district = control<QLineEdit>(program.cadastro, "DBbairro");
        district->setFocus();
        QTest::keyClicks(district, QStringLiteral("Centro"));
        QTest::mouseClick(control<QPushButton>(program.cadastro, "BtnGravar"), Qt::LeftButton);
        QCOMPARE(program.env.storedText(1, QStringLiteral("AGE_NOME")), name);
        box->setFocus();
        box->end(false);
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->text(), name);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text().size(), 299);
    }

    // A paste over the whole of a longer stored value is a new text: it is cut at the limit.
    void pasteOverALongerStoredValue() {
        Program program({longRecord()});
        program.pages()->setCurrentIndex(1);
        auto* address = control<QLineEdit>(program.cadastro, "DBendereco");
        QCOMPARE(address->text(), kLong);
        address->selectAll();
        paste(address, QString(11400, u'x'));
        QCOMPARE(address->text(), QString(150, u'x'));
        QCOMPARE(program.status(),
                 QStringLiteral("Endereço: o campo aceita até 150 caracteres; o excesso foi cortado."));
        // The other long values, the city's list box among them, are kept whole.
        QCOMPARE(control<QComboBox>(program.cadastro, "DBCidade")->currentText(), kLong);
        QTest::mouseClick(control<QPushButton>(program.cadastro, "BtnGravar"), Qt::LeftButton);
        QCOMPARE(program.env.storedText(1, QStringLiteral("AGE_ENDERECO")), QString(150, u'x'));
        QCOMPARE(program.env.storedText(1, QStringLiteral("AGE_CIDADE")), kLong);
        QCOMPARE(program.env.storedText(1, QStringLiteral("AGE_NOME")), kLong);
    }

    // A cell of the hearing grid edited in place takes what its field holds.
    void hearingGridCellCut() {
        Program program({{{"AGE_NOME", "Ana"}, {"AGE_DTAAUDIENCIA", "10/03/2025"}}});
        program.pages()->setCurrentIndex(6);
        auto* grid = control<QTableView>(program.cadastro, "DBformulario");
        QApplication::processEvents();
        const QModelIndex cell = grid->model()->index(0, 0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        paste(editor, QString(500, u'Z'));
        QCOMPARE(editor->text().size(), 100);
        QVERIFY(program.status().startsWith(QStringLiteral("Nome: o campo aceita até 100 caracteres")));
    }

    // The history of a record whose name is longer than the screen opens within the screen.
    void historyWithinTheScreen() {
        Program program({longRecord()});
        QTest::mouseClick(control<QPushButton>(program.cadastro, "BtnHistorico"), Qt::LeftButton);
        HistoryWindow* history = program.app->historico();
        QVERIFY(history->isVisible());
        QApplication::processEvents();
        QVERIFY2(screenRoom().contains(history->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(history->frameGeometry().x())
                                .arg(history->frameGeometry().y())
                                .arg(history->frameGeometry().width())
                                .arg(history->frameGeometry().height())));
        QVERIFY(control<ElidedLabel>(history, "LabelRegistro")->elided());
    }

    // So do a record's deadlines: the line naming the record shows it cut.
    void deadlinesNoWiderThanTheScreen() {
        Program program({longRecord()});
        QTest::mouseClick(control<QPushButton>(program.cadastro, "BtnPrazos"), Qt::LeftButton);
        DeadlinesWindow* deadlines = program.app->prazos();
        QVERIFY(deadlines->isVisible());
        QApplication::processEvents();
        const QRect frame = deadlines->frameGeometry();
        QVERIFY2(screenRoom().contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(frame.x())
                                                              .arg(frame.y())
                                                              .arg(frame.width())
                                                              .arg(frame.height())));
        auto* record = control<ElidedLabel>(deadlines, "LabelRegistro");
        QVERIFY(record->elided());
        QVERIFY(record->text().contains(kLong));
    }
};

// The tests run on a screen of kScreen, whatever the machine's.
int main(int argc, char* argv[]) {
    QTemporaryFile screens;
    screens.open();
    screens.write(
        QStringLiteral(R"({"screens": [{"name": "pequena", "x": 0, "y": 0, "width": %1, "height": %2,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(kScreen.width())
            .arg(kScreen.height())
            .toUtf8());
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    return runWindowTest<TestLongTexts>(argc, argv);
}

#include "tst_longtexts.moc"
