// "Cálculos judiciais" driven by its named controls, on a base file and (run as
// tst_calculationwindow_servidor) on a server as a member of staff: opened from Acessar, amounts
// and payments typed in edits and listed, every change calculating again, each convention a
// control whose text names the choice, a refusal said in a box with no total shown; opened for a
// record, a calculation kept with it and reopened; the memory saved as a PDF with the office's,
// the client's and the case's names on its pages.

#include "app/application.h"
#include "app/mainwindow.h"
#include "calculations/calculationstore.h"
#include "calculations/calculationwindow.h"
#include "common/textfile.h"
#include "controls.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "prefs/officesettings.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "testwebservice.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The office's program; indices.ini names the test's own SGS, which has no newer month, for
// the day's first calculation asks it in the background.
struct Office {
    TestEnvironment env;
    TestWebService sgs{[](const TestWebService::Request&) { return TestWebService::answer(200, "[]"); }};
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    Office() {
        qputenv("VELMORA_HOJE", "14/12/2026");
        env.install();
        TextFile::writeLine(env.settingsFolder() + QStringLiteral("indices.ini"), sgs.address().toString());
        env.addRecords({{{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", "1001234-88.2023.8.26.0100"}}});
        app = startProgram(env);
    }
    ~Office() { qunsetenv("VELMORA_HOJE"); }
};

void type(QWidget* window, const char* name, const QString& text) {
    auto* edit = control<QLineEdit>(window, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void choose(QWidget* window, const char* name, const QString& text) {
    auto* combo = control<QComboBox>(window, name);
    const int at = combo->findText(text);
    if (at < 0)
        qFatal("no choice %s in %s", qPrintable(text), name);
    combo->setCurrentIndex(at);
}

void addInstallment(QWidget* window, const QString& value, const QString& date) {
    type(window, "EditValorParcela", value);
    type(window, "EditDataParcela", date);
    QTest::mouseClick(control<QPushButton>(window, "BtnIncluirParcela"), Qt::LeftButton);
}

void setEnd(QWidget* window, const QString& date) {
    auto* edit = control<QLineEdit>(window, "EditDataFinal");
    edit->setText(date);
    emit edit->editingFinished();
}

QString memory(QWidget* window) {
    return control<QPlainTextEdit>(window, "TextMemoria")->toPlainText();
}

QString lastLine(QWidget* window) {
    return memory(window).split(u'\n').last();
}

} // namespace

class TestCalculationWindow : public QObject {
    Q_OBJECT

  private slots:
    void typedAmountsAndConventions() {
        Office office;
        QAction* action = office.app->principal()->findChild<QAction*>(QStringLiteral("ActCalculos"));
        QVERIFY(action);
        QCOMPARE(action->text().remove(u'&'), QStringLiteral("Cálculos judiciais"));
        action->trigger();
        CalculationWindow* window = office.app->calculos();
        QCOMPARE(window->objectName(), QStringLiteral("TFRM_Calculo"));
        QVERIFY(window->isVisible());
        QVERIFY2(control<QLabel>(window, "LabelIndices")->text().contains(QStringLiteral("IPCA 01/2026")),
                 qPrintable(control<QLabel>(window, "LabelIndices")->text()));

        // Nothing is typed into the grids' cells.
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->editTriggers(),
                 QAbstractItemView::NoEditTriggers);

        choose(window, "ComboRegra", QStringLiteral("Índice e juros à escolha"));
        choose(window, "ComboIndice", QStringLiteral("IGP-M"));
        choose(window, "ComboJuros", QStringLiteral("Sem juros"));
        setEnd(window, QStringLiteral("01/08/2023"));
        addInstallment(window, QStringLiteral("1.000,00"), QStringLiteral("01/04/2023"));
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->rowCount(), 1);
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->item(0, 0)->text(),
                 QStringLiteral("R$ 1.000,00"));
        QCOMPARE(lastLine(window), QStringLiteral("Total atualizado: R$ 1.000,00"));
        QVERIFY(
            memory(window).contains(QStringLiteral("04/2023  IGP-M (SGS 189)  -0,95%  fator 0,99050000")));

        // The deflation in full: the control's text names the choice.
        QCOMPARE(control<QComboBox>(window, "ComboDeflacao")->currentText(),
                 QStringLiteral("preserva o valor nominal"));
        choose(window, "ComboDeflacao", QStringLiteral("integral"));
        QCOMPARE(lastLine(window), QStringLiteral("Total atualizado: R$ 946,64"));
        QCOMPARE(control<QComboBox>(window, "ComboMeses")->currentText(),
                 QStringLiteral("como as tabelas dos tribunais"));
        QCOMPARE(control<QComboBox>(window, "ComboParteMes")->currentText(), QStringLiteral("dias/30"));

        // A partial payment, typed the same way.
        choose(window, "ComboIndice", QStringLiteral("Sem correção"));
        choose(window, "ComboJuros", QStringLiteral("1% ao mês, simples"));
        type(window, "EditValorPagamento", QStringLiteral("30"));
        type(window, "EditDataPagamento", QStringLiteral("01/07/2023"));
        QTest::mouseClick(control<QPushButton>(window, "BtnIncluirPagamento"), Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(window, "GridPagamentos")->rowCount(), 1);
        // 3% to 01/07 pays 30,00 of interest; 1% on 1.000,00 to 01/08.
        QCOMPARE(lastLine(window), QStringLiteral("Total atualizado: R$ 1.010,00"));

        // A refusal: a sentence in a box, and no total.
        office.dialogs.clear();
        setEnd(window, QStringLiteral("01/01/2023"));
        QCOMPARE(office.dialogs.texts().size(), 1);
        QVERIFY(
            office.dialogs.texts().first().contains(QStringLiteral("é anterior à parcela de 01/04/2023")));
        QVERIFY(memory(window).isEmpty());
        QVERIFY(control<QLabel>(window, "LabelTotal")->text().isEmpty());

        // An amount that is not one is refused and not listed.
        office.dialogs.clear();
        addInstallment(window, QStringLiteral("mil"), QStringLiteral("01/04/2023"));
        QCOMPARE(office.dialogs.texts().size(), 1);
        QVERIFY(office.dialogs.texts().first().contains(QStringLiteral("não é um valor em reais")));
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->rowCount(), 1);

        // Removing the installment and starting anew.
        control<QTableWidget>(window, "GridParcelas")->selectRow(0);
        QTest::mouseClick(control<QPushButton>(window, "BtnExcluirParcela"), Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->rowCount(), 0);
        QTest::mouseClick(control<QPushButton>(window, "BtnNovoCalculo"), Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(window, "GridPagamentos")->rowCount(), 0);
        QCOMPARE(control<QLineEdit>(window, "EditDataFinal")->text(), QStringLiteral("14/12/2026"));
    }

    // Opened for a record, kept with it, reopened from it; art. 523 with sucumbenciais; the PDF.
    void keptWithARecordAndPrinted() {
        Office office;
        CalculationWindow* window = office.app->calculos();
        window->openForRecord(1);
        QVERIFY(
            control<QLabel>(window, "LabelRegistro")->text().contains(QStringLiteral("Ana Paula Ferreira")));
        choose(window, "ComboRegra", QStringLiteral("Índice e juros à escolha"));
        choose(window, "ComboIndice", QStringLiteral("Sem correção"));
        choose(window, "ComboJuros", QStringLiteral("Sem juros"));
        setEnd(window, QStringLiteral("01/04/2024"));
        control<QCheckBox>(window, "CheckMulta523")->setChecked(true);
        control<QCheckBox>(window, "CheckHonorarios523")->setChecked(true);
        type(window, "EditHonorarios", QStringLiteral("10"));
        emit control<QLineEdit>(window, "EditHonorarios")->editingFinished();
        addInstallment(window, QStringLiteral("10000"), QStringLiteral("01/03/2024"));
        QCOMPARE(lastLine(window), QStringLiteral("Total atualizado: R$ 13.000,00"));
        QTest::mouseClick(control<QPushButton>(window, "BtnGuardarCalculo"), Qt::LeftButton);
        const QList<CalculationStore::Kept> kept =
            CalculationStore::ofRecord(office.app->dataModule()->ADOConnection1->database(), 1);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().totalCents, qint64(1300000));

        QTest::mouseClick(control<QPushButton>(window, "BtnNovoCalculo"), Qt::LeftButton);
        QVERIFY(memory(window).isEmpty());
        window->openForRecord(1);
        QCOMPARE(control<QComboBox>(window, "ComboGuardados")->count(), 1);
        QTest::mouseClick(control<QPushButton>(window, "BtnAbrirCalculo"), Qt::LeftButton);
        QCOMPARE(control<QTableWidget>(window, "GridParcelas")->rowCount(), 1);
        QVERIFY(control<QCheckBox>(window, "CheckMulta523")->isChecked());
        QCOMPARE(lastLine(window), QStringLiteral("Total atualizado: R$ 13.000,00"));

        QTemporaryDir folder;
        const QString pdf = folder.path() + QStringLiteral("/calculo.pdf");
        office.dialogs.setNextFile(pdf);
        QTest::mouseClick(control<QPushButton>(window, "BtnSalvarPDFCalculo"), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Ana Paula Ferreira")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("1001234-88.2023.8.26.0100")));
        QVERIFY(printed.contains(QStringLiteral("Total atualizado: R$ 13.000,00")));
    }
};

VELMORA_WINDOW_TEST_MAIN(TestCalculationWindow)
#include "tst_calculationwindow.moc"
