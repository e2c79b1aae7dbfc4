// "Documentos" driven as a user drives it, offscreen, through its named controls and the
// scripted dialogs: opened from the register and from the report window; the templates of the
// Modelos folder (Word's and LibreOffice's templates among them, a .dotm saying its macros stay
// out) and the fields they may use, under the office's own titles; "Gerar" for the current
// record with the office's city and today's date, a second time beside the first; unknown
// fields, stray braces and fields in parts that are not filled (a chart's workbook) named before
// anything is written, a chart's fields filled; "Gerar para todos" over the visible set as
// the search leaves it, stopped midway; the templates' folder and the city set in "Escritório";
// LibreOffice absent; and 300 records giving 300 documents, 300 PDFs and one PDF in order.

#include "documentfixtures.h"
#include "pdftools.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "controls.h"
#include "documents/documentswindow.h"
#include "documents/pdfconverter.h"
#include "files.h"
#include "prefs/prefswindows.h"
#include "register/registerwindow.h"
#include "reports/reportwindows.h"
#include "scripteddialogs.h"
#include "scriptedprogress.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QByteArray kProcuracao = "<html><head><meta charset=\"utf-8\"><title>Procuração</title></head><body>"
                               "<p>{{Cidade do escritório}}, {{Hoje por extenso}}</p>"
                               "<p>Outorgante: {{Cliente}}, CPF {{CPF}}, processo {{Número do Processo}}</p>"
                               "<p>Contra: {{Nome (parte contrária)}}</p></body></html>";

const QList<QMap<QString, QString>> kOffice = {
    {{"AGE_NOME", "Maria da Silva"},
     {"AGE_CIC", "12345678909"},
     {"AGE_PROC", "00012340320268260100"},
     {"AGE_PCONT", "Banco Grande S.A."}},
    {{"AGE_NOME", "João Pereira"}},
    {{"AGE_NOME", "Ana Souza"}},
    {{"AGE_NOME", "João Pereira"}},
    {{"AGE_NOME", "Bruno Alves"}},
};

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QString textOf(const QString& path) {
    return QString::fromUtf8(bytesOf(path));
}

// The program started on a base of `records`, the office having renamed the client's name
// "Cliente" and put `templates` in its Modelos folder.
struct Fixture {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    DocumentsWindow* window = nullptr;
    QTemporaryDir out;

    explicit Fixture(const QList<QMap<QString, QString>>& records = kOffice,
                     const QMap<QString, QByteArray>& templates = {{"Procuração.htm", kProcuracao}}) {
        env.install();
        env.addRecords(records);
        writeFile(env.settingsFolder() + QStringLiteral("campos.ini"), "[Label000]\r\nLabel000=Cliente\r\n");
        QDir().mkpath(modelos());
        for (auto it = templates.begin(); it != templates.end(); ++it)
            writeFile(modelos() + it.key(), it.value());
        app = startProgram(env);
        window = app->documentos();
    }
    QString modelos() const { return env.settingsFolder() + QStringLiteral("Modelos/"); }

    void open() {
        RegisterWindow* cadastro = openRegister(*app, 0);
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnDocumentos"), Qt::LeftButton);
    }
    void choose(const QString& name) {
        auto* list = control<QListWidget>(window, "ListModelos");
        const auto found = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(name));
        list->setCurrentItem(found.first());
    }
    void click(const char* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    // "Gerar" into the output folder, the document left unopened.
    void generate() {
        dialogs.setNextFile(out.path());
        dialogs.setNextAnswer(Dialogs::Button::No);
        click("BtnGerar");
    }
    // "Gerar para todos" into the output folder.
    void generateForAll() {
        dialogs.setNextFile(out.path());
        dialogs.setNextAnswer(Dialogs::Button::Ok);
        click("BtnGerarTodos");
    }
};

} // namespace

class TestDocumentsWindow : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { qputenv("VELMORA_HOJE", "11/12/2026"); }

    // From the register and from the report window; the templates by name, the lock files
    // of Word and LibreOffice left out; the fields under the office's titles.
    void templatesAndFieldsListed() {
        Fixture f({}, {{"Procuração.htm", kProcuracao},
                       {"contrato.htm", "<p>{{Nome}} {{Sobrenome}}</p>"},
                       {"Modelo.dotx", "modelo do Word"},
                       {"Macros.dotm",
                        DocumentFixtures::macroTemplate("<w:p><w:r><w:t>{{Nome}}</w:t></w:r></w:p>")},
                       {"Carta.ott", "modelo do LibreOffice"},
                       {"~$ntrato.docx", "dono"},
                       {"~$odelo.dotx", "dono"},
                       {".~lock.Carta.odt#", "trava"},
                       {"Notas.txt", "não"}});
        f.open();
        QVERIFY(f.window->isVisible());
        f.window->hide();
        QTest::mouseClick(control<QToolButton>(f.app->impressao(), "BtnDocumentos"), Qt::LeftButton);
        QVERIFY(f.window->isVisible());

        auto* list = control<QListWidget>(f.window, "ListModelos");
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        QCOMPARE(listed,
                 QStringList({"Carta.ott", "contrato.htm", "Macros.dotm", "Modelo.dotx", "Procuração.htm"}));
        QVERIFY2(control<QLabel>(f.window, "LabelPasta")->text().contains(f.modelos().chopped(1)),
                 qPrintable(control<QLabel>(f.window, "LabelPasta")->text()));
        f.choose(QStringLiteral("contrato.htm"));
        QVERIFY2(control<QLabel>(f.window, "LabelModelo")->text().contains(QStringLiteral("{{Sobrenome}}")),
                 qPrintable(control<QLabel>(f.window, "LabelModelo")->text()));
        // A Word template with macros says that its documents leave them out.
        f.choose(QStringLiteral("Macros.dotm"));
        QCOMPARE(
            control<QLabel>(f.window, "LabelModelo")->text(),
            QStringLiteral("1 campo(s) neste modelo. As macros do modelo não passam para os documentos: um "
                           "documento do Word (.docx) não as tem."));

        auto* fields = control<QTreeWidget>(f.window, "ListCampos");
        QStringList pages;
        for (int i = 0; i < fields->topLevelItemCount(); ++i)
            pages.append(fields->topLevelItem(i)->text(0));
        QCOMPARE(pages, QStringList({"Autor", "Processo", "Audiência", "Parte Contrária", "Escritório"}));
        QTreeWidgetItem* client = fields->topLevelItem(0)->child(1);
        QCOMPARE(client->text(0), QStringLiteral("{{Cliente}}"));
        QCOMPARE(client->text(1), QStringLiteral("{{Nome}}"));
        QCOMPARE(fields->topLevelItem(3)->child(0)->text(0), QStringLiteral("{{Nome (parte contrária)}}"));
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // The current record in the document, by the office's title, with the office's city set in
    // "Escritório" and today's date; made again, the first stays and the second is beside it.
    void currentRecord() {
        Fixture f;
        f.app->principal()->findChild<QAction*>(QStringLiteral("Escritorio1"))->trigger();
        control<QLineEdit>(f.app->escritorio(), "ECidadeEscritorio")->setText(QStringLiteral("Campinas"));
        QTest::mouseClick(control<QPushButton>(f.app->escritorio(), "Bgravar"), Qt::LeftButton);
        QVERIFY(
            bytesOf(f.env.settingsFolder() + QStringLiteral("escritorio.ini")).contains("cidade=Campinas"));
        f.dialogs.clear();

        f.open();
        f.generate();
        const QString made = f.out.filePath(QStringLiteral("Procuração - Maria da Silva.htm"));
        QCOMPARE(
            f.dialogs.texts(),
            QStringList(QStringLiteral("O documento \"Procuração - Maria da Silva.htm\" foi gravado na pasta "
                                       "%1.\n\nAbrir agora?")
                            .arg(f.out.path())));
        QCOMPARE(f.dialogs.fileRequests.last().kind, Dialogs::FileRequest::Kind::Folder);
        const QString text = textOf(made);
        for (const char* expected : {"<p>Campinas, 11 de dezembro de 2026</p>",
                                     "<p>Outorgante: Maria da Silva, CPF 123.456.789-09, processo "
                                     "0001234-03.2026.8.26.0100</p>",
                                     "<p>Contra: Banco Grande S.A.</p>"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));

        f.generate();
        QCOMPARE(namesIn(f.out.path()),
                 QStringList({"Procuração - Maria da Silva (2).htm", "Procuração - Maria da Silva.htm"}));
        QCOMPARE(bytesOf(f.out.filePath(QStringLiteral("Procuração - Maria da Silva (2).htm"))),
                 bytesOf(made));
    }

    // Named before anything is written; the user may stop there, or go on with the field left
    // as typed.
    void unknownFieldsNamedFirst() {
        Fixture f(kOffice, {{"Carta.htm", "<p>{{Nome do cliente}}, {{Cliente}}</p>"}});
        f.open();
        f.dialogs.setNextAnswer(Dialogs::Button::No);
        f.click("BtnGerarTodos");
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY2(f.dialogs.shown[0].text.contains(QStringLiteral("\n\n{{Nome do cliente}}\n\n")),
                 qPrintable(f.dialogs.shown[0].text));
        QCOMPARE(f.dialogs.shown[0].defaultButton, Dialogs::Button::No);
        QVERIFY(f.dialogs.fileRequests.isEmpty());
        QCOMPARE(namesIn(f.out.path()), QStringList());

        f.dialogs.setNextAnswer(Dialogs::Button::Yes);
        f.generate();
        QCOMPARE(textOf(f.out.filePath(QStringLiteral("Carta - Maria da Silva.htm"))),
                 QStringLiteral("<p>{{Nome do cliente}}, Maria da Silva</p>"));
    }

    // Braces that make no field are shown beside the template and asked about before anything
    // is written; the document keeps them as typed.
    void strayBracesNamedFirst() {
        Fixture f(kOffice, {{"Carta.htm", "<p>{{Cliente}}, CPF {{CPF}</p>"}});
        f.open();
        const QString problem = QStringLiteral("\"{{\" sem \"}}\" no texto: {{Cliente}}, CPF {{CPF}");
        auto* label = control<QLabel>(f.window, "LabelModelo");
        QCOMPARE(label->text(),
                 QStringLiteral("1 campo(s) neste modelo. Chaves que não formam um campo: ") + problem);
        QVERIFY(!label->styleSheet().isEmpty());
        f.dialogs.setNextAnswer(Dialogs::Button::No);
        f.click("BtnGerar");
        QCOMPARE(
            f.dialogs.texts(),
            QStringList(
                QStringLiteral("O modelo \"Carta.htm\" tem chaves que não formam um campo:\n\n") + problem +
                QStringLiteral("\n\nGerar assim mesmo, com essas chaves escritas como estão no modelo?")));
        QCOMPARE(f.dialogs.shown[0].defaultButton, Dialogs::Button::No);
        QCOMPARE(namesIn(f.out.path()), QStringList());

        f.dialogs.setNextAnswer(Dialogs::Button::Yes);
        f.generate();
        QCOMPARE(textOf(f.out.filePath(QStringLiteral("Carta - Maria da Silva.htm"))),
                 QStringLiteral("<p>Maria da Silva, CPF {{CPF}</p>"));
    }

    // A chart's fields are the template's, counted beside it and filled; those of the workbook
    // the chart keeps its data in, which cannot be filled, are named beside the template and
    // asked about before anything is written.
    void chartFieldsCountedAndWorkbookNamed() {
        using namespace DocumentFixtures;
        const QByteArray chart = chartXml(drawingRun("Honorários de {{Cliente}}"), "{{CPF}}", "Parcela",
                                          drawingRun("Valor"), drawingRun("Mês"));
        Fixture f(kOffice,
                  {{"Gráfico.docx", wordPackage(chartInText(), "",
                                                chartParts(chart, chartWorkbook({"{{CPF}}", "Parcela"})))}});
        f.open();
        const QString unfilled =
            QStringLiteral("{{CPF}} num objeto incorporado (word/embeddings/Microsoft_Excel_Worksheet.xlsx: "
                           "xl/sharedStrings.xml)");
        auto* label = control<QLabel>(f.window, "LabelModelo");
        QCOMPARE(label->text(),
                 QStringLiteral("2 campo(s) neste modelo. Campos em partes que o Velmora não preenche: ") +
                     unfilled);
        QVERIFY(!label->styleSheet().isEmpty());
        f.dialogs.setNextAnswer(Dialogs::Button::No);
        f.click("BtnGerar");
        QCOMPARE(
            f.dialogs.texts(),
            QStringList(
                QStringLiteral("O modelo \"Gráfico.docx\" tem campos em partes que o Velmora não "
                               "preenche:\n\n") +
                unfilled +
                QStringLiteral("\n\nGerar assim mesmo, com esses campos escritos como estão no modelo?")));
        QCOMPARE(namesIn(f.out.path()), QStringList());

        f.dialogs.setNextAnswer(Dialogs::Button::Yes);
        f.generate();
        const QByteArray filled =
            entryOf(bytesOf(f.out.filePath(QStringLiteral("Gráfico - Maria da Silva.docx"))),
                    QStringLiteral("word/charts/chart1.xml"));
        QVERIFY2(paragraphs(filled).contains(QStringLiteral("Honorários de Maria da Silva")),
                 filled.constData());
        QCOMPARE(valuesOf(filled, QStringLiteral("c:v")).first(), QStringLiteral("123.456.789-09"));
    }

    // Every record the search leaves in view, in the register's order; two of one name.
    void everyVisibleRecord() {
        Fixture f;
        RegisterWindow* cadastro = openRegister(*f.app, 7);
        typeText(control<QLineEdit>(cadastro, "Efiltro"), QStringLiteral("jo"));
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnDocumentos"), Qt::LeftButton);
        QVERIFY2(control<QLabel>(f.window, "LabelRegistros")
                     ->text()
                     .contains(QStringLiteral("à vista no cadastro: 2")),
                 qPrintable(control<QLabel>(f.window, "LabelRegistros")->text()));
        f.generateForAll();
        QCOMPARE(namesIn(f.out.path()),
                 QStringList({"Procuração - João Pereira (2).htm", "Procuração - João Pereira.htm"}));
        QCOMPARE(f.dialogs.texts(),
                 QStringList({QStringLiteral("Gerar 2 documentos do modelo \"Procuração.htm\" na pasta %1?")
                                  .arg(f.out.path()),
                              QStringLiteral("2 documentos foram gravados na pasta %1.").arg(f.out.path())}));
    }

    // "Cancelar" in the wait box: what was written stays, and the user is told what it is.
    void stoppedMidway() {
        Fixture f;
        ScriptedProgress progress;
        progress.cancelAfter = 3;
        f.open();
        f.generateForAll();
        QCOMPARE(progress.counts, QList<int>{5});
        QCOMPARE(progress.cancellable, QList<bool>{true});
        QCOMPARE(namesIn(f.out.path()).size(), 3);
        QCOMPARE(
            f.dialogs.texts().last(),
            QStringLiteral("A geração dos documentos foi interrompida.\n\n3 documentos foram gravados na "
                           "pasta %1.")
                .arg(f.out.path()));
    }

    // The templates kept in a folder of the office's, named in "Escritório"; a folder that is
    // not there is refused.
    void templatesFolderOfTheOffice() {
        Fixture f;
        QTemporaryDir shared;
        writeFile(shared.filePath(QStringLiteral("Contrato.htm")), "<p>{{Cliente}}</p>");
        OfficeDialog* office = f.app->escritorio();
        office->show();
        control<QLineEdit>(office, "EPastaModelos")->setText(shared.filePath(QStringLiteral("nenhuma")));
        QTest::mouseClick(control<QPushButton>(office, "Bgravar"), Qt::LeftButton);
        QCOMPARE(f.dialogs.texts(), QStringList(QStringLiteral("A pasta dos modelos não foi encontrada: %1")
                                                    .arg(shared.filePath(QStringLiteral("nenhuma")))));
        f.dialogs.setNextFile(shared.path());
        QTest::mouseClick(control<QPushButton>(office, "BtnPastaModelos"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(office, "Bgravar"), Qt::LeftButton);

        f.open();
        auto* list = control<QListWidget>(f.window, "ListModelos");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Contrato.htm"));
        // Read again at the next start.
        f.app.reset();
        f.app = startProgram(f.env);
        QCOMPARE(f.app->documentos()->templatesFolder(), shared.path() + u'/');
    }

    // Without LibreOffice Writer the choice of PDFs is off, and says what to install.
    void libreOfficeAbsent() {
        Fixture f;
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        f.open();
        auto* pdf = control<QCheckBox>(f.window, "CheckPDF");
        QVERIFY(!pdf->isEnabled());
        QVERIFY(!pdf->isChecked());
        QCOMPARE(pdf->toolTip(), PdfConverter::notInstalledText());
        QVERIFY(pdf->toolTip().contains(QStringLiteral("libreoffice-writer-nogui")));
        f.generate();
        QCOMPARE(namesIn(f.out.path()), QStringList{"Procuração - Maria da Silva.htm"});
    }

    // 300 records: 300 Word documents, their 300 PDFs from two starts of LibreOffice, and one PDF
    // holding them all in the register's order.
    void threeHundredWithOnePdf() {
        if (TestEnvironment::onServer())
            QSKIP("the PDFs are made the same whatever the base: LibreOffice starts on a base file only");
        QList<QMap<QString, QString>> records;
        for (int i = 1; i <= 300; ++i)
            records.append({{"AGE_NOME", QStringLiteral("Cliente %1").arg(i, 3, 10, QChar(u'0'))},
                            {"AGE_CIDADE", i % 2 ? QStringLiteral("Campinas") : QStringLiteral("Santos")}});
        const QByteArray word = DocumentFixtures::wordDocument(
            "<w:p><w:r><w:t xml:space=\"preserve\">Procuração de </w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>{{Cliente}}</w:t></w:r>"
            "<w:r><w:t xml:space=\"preserve\">, de {{Cidade}}.</w:t></w:r></w:p>",
            "");
        Fixture f(records, {{"Procuração.docx", word}});
        f.open();
        control<QCheckBox>(f.window, "CheckPDF")->setChecked(true);
        QVERIFY(control<QCheckBox>(f.window, "CheckPDFUnico")->isEnabled());
        control<QCheckBox>(f.window, "CheckPDFUnico")->setChecked(true);
        f.generateForAll();
        QCOMPARE(
            f.dialogs.texts().first(),
            QStringLiteral("Gerar 300 documentos do modelo \"Procuração.docx\", com os seus PDFs e um PDF de "
                           "todos, na pasta %1?")
                .arg(f.out.path()));
        const QString joined = f.out.filePath(QStringLiteral("Procuração - todos os documentos.pdf"));
        QCOMPARE(f.dialogs.texts().last(),
                 QStringLiteral("300 documentos, os seus 300 PDFs e o PDF de todos, \"Procuração - todos os "
                                "documentos.pdf\", foram gravados na pasta %1.")
                     .arg(f.out.path()));
        const QStringList names = namesIn(f.out.path());
        QCOMPARE(names.filter(QStringLiteral(".docx")).size(), 300);
        QCOMPARE(names.filter(QStringLiteral(".pdf")).size(), 301);
        QCOMPARE(PdfTools::pages(joined), 300);
        const QStringList pages = PdfTools::text(joined).split(u'\f');
        for (int i = 1; i <= 300; ++i)
            QVERIFY2(pages.value(i - 1).simplified() ==
                         QStringLiteral("Procuração de Cliente %1, de %2.")
                             .arg(i, 3, 10, QChar(u'0'))
                             .arg(i % 2 ? QStringLiteral("Campinas") : QStringLiteral("Santos")),
                     qPrintable(pages.value(i - 1)));
    }
};

VELMORA_WINDOW_TEST_MAIN(TestDocumentsWindow)
#include "tst_documentswindow.moc"
