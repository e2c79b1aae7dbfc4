// Listings and letters leaving the program: a listing of 30,000 records printed and saved
// as PDF straight from its records, with its text as text; a letter printed through the
// browser; the screen showing a long listing in part; names, cancelling and what is left
// on disk. PDFs are read back with poppler's tools.

#include "app/application.h"
#include "app/mainwindow.h"
#include "controls.h"
#include "files.h"
#include "prefs/prefswindows.h"
#include "register/registerwindow.h"
#include "reports/browser.h"
#include "reports/reportwindows.h"
#include "scripteddialogs.h"
#include "scriptedprogress.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

namespace {

QString nameOf(int record) {
    return QStringLiteral("Cliente %1 Ação").arg(record, 5, 10, QChar(u'0'));
}

// What a poppler tool prints for a file.
QString popplerOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PDF's text in the order it was drawn, a cell's lines joined, pages apart.
QString pdfText(const QString& path) {
    QString text =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    text.replace(u'\n', u' ');
    return text;
}

struct Program {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    ReportWindow* report = nullptr;
    Browser* browser = nullptr;

    explicit Program(int records) : Program(numbered(records)) {}
    explicit Program(const QList<QMap<QString, QString>>& fields) {
        env.install();
        env.addRecords(fields);
        app = startProgram(env);
        report = app->impressao();
        browser = report->browser();
    }
    static QList<QMap<QString, QString>> numbered(int records) {
        QList<QMap<QString, QString>> fields;
        for (int i = 1; i <= records; ++i)
            fields.append({{"AGE_NOME", nameOf(i)},
                           {"AGE_PROC", QStringLiteral("%1-12.2024.8.26.0100").arg(i, 7, 10, QChar(u'0'))},
                           {"AGE_VARA", QStringLiteral("%1ª Vara Cível").arg(i % 9 + 1)},
                           {"AGE_DTAAUDIENCIA", QStringLiteral("14/03/2025")}});
        return fields;
    }
    QString file(const QString& name) const { return env.root() + name; }
    QString settings(const QString& name) const { return env.settingsFolder() + name; }
    void click(const char* button) {
        QTest::mouseClick(control<QToolButton>(report, button), Qt::LeftButton);
    }
    bool waitForLoad() {
        QSignalSpy loaded(browser, &Browser::loadFinished);
        return !browser->loading() || loaded.wait(30000);
    }
    // "Visualizar Relatório": every record, in the order of their numbers.
    void listing() {
        openRegister(*app, 7);
        QTest::mouseClick(control<QPushButton>(app->cadastro(), "Button3"), Qt::LeftButton);
        QVERIFY(waitForLoad());
    }
    void printTo(const QString& pdf) {
        dialogs.setNextPrinterAnswer([pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        click("SpeedButton5");
    }
    void savePdf(const QString& name) {
        dialogs.setNextFile(name);
        click("BtnSalvarPDF");
    }
    // What "Salvar PDF" says once the file is written.
    static QString saved(const QString& path) {
        return QStringLiteral("O PDF foi salvo em:\n") + QDir::toNativeSeparators(path);
    }
};

// A value pdfinfo prints for a file ("Title", "Subject", "Pages" ...).
QString pdfInfo(const QString& pdf, const QString& key) {
    for (const QString& line : popplerOutput(QStringLiteral("pdfinfo"), {pdf}).split(u'\n')) {
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// Where the words of a PDF lie, in points from each page's top left corner.
struct PageWords {
    QSizeF size;
    QList<QRectF> words;
};
QList<PageWords> pdfWords(const QString& pdf) {
    const QString xhtml =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"));
    QList<PageWords> pages;
    for (const QString& part : xhtml.split(QStringLiteral("</page>"))) {
        const auto size = page.match(part);
        if (!size.hasMatch())
            continue;
        PageWords found{{size.captured(1).toDouble(), size.captured(2).toDouble()}, {}};
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const auto box = it.next();
            found.words << QRectF(QPointF(box.captured(1).toDouble(), box.captured(2).toDouble()),
                                  QPointF(box.captured(3).toDouble(), box.captured(4).toDouble()));
        }
        pages << found;
    }
    return pages;
}

// Checks that a PDF's text holds the records' names in order and the title row on every
// page.
void checkListingPdf(const QString& pdf, int records) {
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
    QVERIFY(!QFileInfo::exists(pdf + QStringLiteral(".parcial")));
    const QString text = pdfText(pdf);
    qsizetype at = 0;
    for (int record = 1; record <= records; ++record) {
        at = text.indexOf(nameOf(record), at);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("%1 missing or out of order").arg(nameOf(record))));
    }
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() > records / 100);
    for (int page = 0; page < pages.size(); ++page) {
        QVERIFY2(pages[page].contains(QStringLiteral("Nº do Processo")), qPrintable(pages[page].left(300)));
        QVERIFY(!pages[page].contains(QStringLiteral("Nº do Processo:")));
        QVERIFY2(pages[page].contains(QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages.size())),
                 qPrintable(pages[page].right(300)));
    }
    // Text kept as text, in a font of its own.
    QVERIFY(popplerOutput(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("Liberation")));
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

  private slots:
    void largeListingPrintedAndSavedWhole() {
        constexpr int kRecords = 30000;
        Program program(kRecords);
        program.listing();
        // The screen shows the first part and says so; the listing file holds every record.
        QCOMPARE(program.browser->currentPath(), program.settings(QStringLiteral("temp-tela.htm")));
        const QString shown = program.browser->evaluate(QStringLiteral("document.body.innerText")).toString();
        QVERIFY2(shown.contains(QStringLiteral("A listagem tem 30.000 registros")),
                 qPrintable(shown.left(300)));
        QCOMPARE(QString::fromLatin1(bytesOf(program.settings(QStringLiteral("temp.htm"))))
                     .count(QStringLiteral("<tr>\r\n<td>")),
                 kRecords);
        QVERIFY(program.report->isMaximized());

        ScriptedProgress progress;
        const QString printed = program.file(QStringLiteral("impressa.pdf"));
        program.printTo(printed);
        QVERIFY2(program.dialogs.shown.isEmpty(), qPrintable(program.dialogs.texts().join(u'|')));
        checkListingPdf(printed, kRecords);
        QCOMPARE(progress.cancellable.value(0), true);
        QCOMPARE(progress.last, 2 * kRecords); // counted, then drawn

        // "Salvar PDF" asks for the name once and adds ".pdf".
        const int asked = static_cast<int>(program.dialogs.fileRequests.size());
        program.savePdf(program.file(QStringLiteral("salva")));
        QCOMPARE(program.dialogs.fileRequests.size(), asked + 1);
        QCOMPARE(program.dialogs.fileRequests.last().filter, QStringLiteral("Arquivos PDF (*.pdf)"));
        checkListingPdf(program.file(QStringLiteral("salva.pdf")), kRecords);
        QCOMPARE(program.dialogs.texts(),
                 QStringList{Program::saved(program.file(QStringLiteral("salva.pdf")))});
    }

    // The agenda an office hands a lawyer: the office, the title, the period and the search in
    // force, the time it was printed, "Página N de M" on every page, margins of 10 mm at least
    // whatever the printer allows, titles without their colons, and the hearings by date and
    // time; the PDF's title and subject name the agenda and its period.
    void agendaPdfSaysWhatItHolds_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("margin");
        QTest::newRow("A4, printer margins of 3.5 mm") << int(QPageSize::A4) << 3.5;
        QTest::newRow("Letter, no printer margins") << int(QPageSize::Letter) << 0.0;
        QTest::newRow("A4, printer margins of 15 mm") << int(QPageSize::A4) << 15.0;
    }
    void agendaPdfSaysWhatItHolds() {
        QFETCH(int, paper);
        QFETCH(double, margin);
        // 90 hearings in March, stored out of order, in cities whose order is another; others
        // in February and April.
        constexpr int kMarch = 90;
        QList<QMap<QString, QString>> fields;
        for (int i = 0; i < kMarch; ++i) {
            const int rank = i * 37 % kMarch;
            fields.append(
                {{"AGE_NOME", QStringLiteral("Audiência %1").arg(rank, 2, 10, QChar(u'0'))},
                 {"AGE_CIDADE", QStringLiteral("Cidade %1").arg(i % 7)},
                 {"AGE_PROC", QStringLiteral("%1-12.2024.8.26.0100").arg(rank, 7, 10, QChar(u'0'))},
                 {"AGE_DTAAUDIENCIA", QStringLiteral("%1/03/2025").arg(rank / 3 + 1, 2, 10, QChar(u'0'))},
                 {"AGE_HORAAUDIENCIA", QStringLiteral("%1:00").arg(9 + rank % 3, 2, 10, QChar(u'0'))}});
        }
        fields.append(
            {{"AGE_NOME", QStringLiteral("Audiência de fevereiro")}, {"AGE_DTAAUDIENCIA", "28/02/2025"}});
        fields.append(
            {{"AGE_NOME", QStringLiteral("Audiência de abril")}, {"AGE_DTAAUDIENCIA", "01/04/2025"}});
        // The time printed is the program's: the day a demonstration sets.
        qputenv("VELMORA_HOJE", "17/03/2025");
        const auto unset = qScopeGuard([] { qunsetenv("VELMORA_HOJE"); });
        Program program(fields);
        control<QLineEdit>(program.app->escritorio(), "ENomeEscritorio")
            ->setText(QStringLiteral("Advocacia Souza & Filhos"));
        QTest::mouseClick(control<QPushButton>(program.app->escritorio(), "Bgravar"), Qt::LeftButton);
        program.dialogs.clear();
        control<QRadioButton>(program.app->config(), "Rdatahora")->setChecked(true);
        RegisterWindow* cadastro = openRegister(*program.app, 7);
        QTest::keyClicks(control<QLineEdit>(cadastro, "Efiltro"), QStringLiteral("Aud"));
        cadastro->showPage(6);
        control<QLineEdit>(cadastro, "EDatainifiltro")->setText(QStringLiteral("01/03/2025"));
        control<QLineEdit>(cadastro, "EDatafimfiltro")->setText(QStringLiteral("31/03/2025"));
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnFiltrar"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(cadastro, "BTNFormulario"), Qt::LeftButton);
        QVERIFY(program.waitForLoad());
        // The report window says on screen what narrowed the agenda's records.
        auto* conditions = control<QLabel>(program.report, "LabelCondicoesListagem");
        QVERIFY(conditions->isVisible());
        QCOMPARE(
            conditions->text(),
            QStringLiteral("Período: 01/03/2025 a 31/03/2025 · Consulta ativa: Nome começa com \"Aud\""));
        program.browser->printer().setPageLayout(
            QPageLayout(QPageSize(QPageSize::PageSizeId(paper)), QPageLayout::Portrait,
                        QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
        const QString pdf = program.file(QStringLiteral("agenda.pdf"));
        program.savePdf(pdf);
        QCOMPARE(program.dialogs.texts(), QStringList{Program::saved(pdf)});

        QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")),
                 QStringLiteral("Agenda de Audiências — 01/03/2025 a 31/03/2025"));
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Subject")),
                 QStringLiteral(
                     "Agenda de Audiências, período de 01/03/2025 a 31/03/2025, consulta: Nome começa com "
                     "\"Aud\" (Advocacia Souza & Filhos)"));
        const int pages = pdfInfo(pdf, QStringLiteral("Pages")).toInt();
        QVERIFY(pages >= 2);

        const QStringList texts =
            popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(texts.size(), pages);
        const QString first = texts.first();
        for (const QString& expected :
             {QStringLiteral("Advocacia Souza & Filhos"), QStringLiteral("Agenda de Audiências"),
              QStringLiteral("Período: 01/03/2025 a 31/03/2025"),
              QStringLiteral("Consulta: Nome começa com \"Aud\""),
              QStringLiteral("Impresso em 17/03/2025 às"), QStringLiteral("Hora da"),
              QStringLiteral("Data da")})
            QVERIFY2(first.contains(expected),
                     qPrintable(expected + QStringLiteral(" | ") + first.left(800)));
        for (int page = 0; page < pages; ++page) {
            QVERIFY2(texts[page].contains(QStringLiteral("Página %1 de %2").arg(page + 1).arg(pages)),
                     qPrintable(texts[page].right(400)));
            QVERIFY(!texts[page].contains(QStringLiteral("Audiência:")));
            QVERIFY(!texts[page].contains(QStringLiteral("Processo:")));
            if (page > 0)
                QVERIFY(texts[page].contains(QStringLiteral(
                    "Advocacia Souza & Filhos — Agenda de Audiências — 01/03/2025 a 31/03/2025")));
        }
        // By date and time: the ranks in order, and nothing of February or April.
        const QString raw = pdfText(pdf);
        qsizetype at = 0;
        for (int rank = 0; rank < kMarch; ++rank) {
            at = raw.indexOf(QStringLiteral("Audiência %1").arg(rank, 2, 10, QChar(u'0')), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("hearing %1 missing or out of order").arg(rank)));
        }
        QVERIFY(!raw.contains(QStringLiteral("fevereiro")) && !raw.contains(QStringLiteral("abril")));

        // Nothing printed within 10 mm of an edge.
        const double least = 10 / 25.4 * 72 - 0.5;
        const QList<PageWords> words = pdfWords(pdf);
        QCOMPARE(words.size(), pages);
        const QSizeF paperSize = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        for (const PageWords& page : words) {
            QCOMPARE(qRound(page.size.width()), qRound(paperSize.width()));
            QVERIFY(!page.words.isEmpty());
            for (const QRectF& word : page.words) {
                QVERIFY2(word.left() >= least && word.top() >= least &&
                             page.size.width() - word.right() >= least &&
                             page.size.height() - word.bottom() >= least,
                         qPrintable(QStringLiteral("%1,%2 %3,%4")
                                        .arg(word.left())
                                        .arg(word.top())
                                        .arg(word.right())
                                        .arg(word.bottom())));
            }
        }
    }

    // Columns too wide for the page share it without cutting a word: every case number and
    // every title's word whole on its line, long names and addresses wrapped between words.
    void wordsAndCaseNumbersStayWhole() {
        QList<QMap<QString, QString>> fields;
        for (int i = 1; i <= 12; ++i)
            fields.append(
                {{"AGE_NOME", QStringLiteral("Maria Aparecida dos Santos Albuquerque %1").arg(i)},
                 {"AGE_ENDERECO", QStringLiteral("Rua Desembargador Eliseu Guilherme, %1 apto 42").arg(i)},
                 {"AGE_BAIRRO", QStringLiteral("Jardim Paulista")},
                 {"AGE_CIDADE", QStringLiteral("São José dos Campos")},
                 {"AGE_PROC", QStringLiteral("%1-60.2026.8.26.3039").arg(1002340 + i)},
                 {"AGE_VARA", QStringLiteral("2ª Vara Cível da Comarca de Campinas")},
                 {"AGE_ACAO", QStringLiteral("Indenização por Danos Morais e Materiais")},
                 {"AGE_DTAAUDIENCIA", QStringLiteral("17/03/2026")}});
        Program program(fields);
        RegisterWindow* cadastro = openRegister(*program.app, 6);
        QTest::mouseClick(control<QPushButton>(cadastro, "Button7"), Qt::LeftButton);
        auto* items = control<QListWidget>(program.app->campos(), "CheckListBox1");
        // Nome, Endereço, Bairro, Cidade, Nº do Processo, Vara, Tipo de Ação, Data da Audiência.
        for (const int item : {0, 1, 2, 3, 11, 12, 13, 17})
            items->item(item)->setCheckState(Qt::Checked);
        QTest::mouseClick(control<QPushButton>(program.app->campos(), "SpeedButton1"), Qt::LeftButton);
        QVERIFY(program.waitForLoad());
        const QString pdf = program.file(QStringLiteral("colunas.pdf"));
        program.savePdf(pdf);
        const QString text = pdfText(pdf);
        for (int i = 1; i <= 12; ++i)
            QVERIFY2(text.contains(QStringLiteral("%1-60.2026.8.26.3039").arg(1002340 + i)),
                     qPrintable(text));
        for (const char* word : {"Audiência", "Processo", "Indenização", "Albuquerque", "Desembargador"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
    }

    // "Salvar PDF" says where the file went, offers its folder, and the report window stays in
    // front of the others.
    void savedPdfSaysWhere() {
        Program program(3);
        program.listing();
        program.dialogs.setNextAnswer(Dialogs::Button::OpenFolder);
        program.app->principal()->activateWindow();
        QDir().mkpath(program.file(QStringLiteral("pasta")));
        program.savePdf(program.file(QStringLiteral("pasta/lista.pdf")));
        QCOMPARE(program.dialogs.shown.size(), 1);
        QCOMPARE(program.dialogs.shown.first().buttons,
                 (QList<Dialogs::Button>{Dialogs::Button::Ok, Dialogs::Button::OpenFolder}));
        QCOMPARE(program.dialogs.foldersShown, QStringList{program.file(QStringLiteral("pasta"))});
        QVERIFY(program.report->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), program.report);
    }

    // Given up half-way, a PDF leaves nothing behind, under its name or another.
    void cancelledPdfLeavesNothing() {
        Program program(3000);
        program.listing();
        ScriptedProgress progress;
        progress.cancelAfter = 500;
        program.savePdf(program.file(QStringLiteral("desistida.pdf")));
        QCOMPARE(program.dialogs.texts(),
                 QStringList{"A gravação do PDF foi cancelada; nenhum arquivo foi gravado."});
        QCOMPARE(QDir(program.env.root()).entryList({QStringLiteral("desistida*")}, QDir::Files),
                 QStringList());

        program.dialogs.clear();
        program.printTo(program.file(QStringLiteral("desistida.pdf")));
        QCOMPARE(program.dialogs.texts(), QStringList{"A impressão foi cancelada."});
        QCOMPARE(QDir(program.env.root()).entryList({QStringLiteral("desistida*")}, QDir::Files),
                 QStringList());
    }

    // With no printer the print dialog offers a PDF file by name, not only a folder.
    void printDialogOffersAFileName() {
        Program program(3);
        program.listing();
        QString offered;
        program.dialogs.setNextPrinterAnswer([&offered](QPrinter& printer) {
            offered = printer.outputFileName();
            return false;
        });
        program.click("SpeedButton5");
        QVERIFY2(offered.endsWith(QStringLiteral("/listagem.pdf")), qPrintable(offered));
    }

    // A short listing is shown whole, without a blank band under its title row.
    void shortListingShownWhole() {
        Program program(40);
        program.listing();
        QCOMPARE(program.browser->currentPath(), program.settings(QStringLiteral("temp.htm")));
        const double band = program.browser
                                ->evaluate(QStringLiteral(
                                    "document.querySelector('table > tbody').getBoundingClientRect().height"))
                                .toDouble();
        QVERIFY2(band < 20, qPrintable(QString::number(band)));
        QVERIFY(!program.browser->edited());
    }

    // A letter with accents and a picture prints through the browser with its text as text;
    // a name with dots of its own still gets ".htm".
    void letterPrintsWithItsText() {
        Program program(1);
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(program.file(QStringLiteral("logo.png")));
        writeFile(
            program.file(QStringLiteral("carta.htm")),
            QByteArray("<html><head><meta charset=\"utf-8\"></head><body><img src=\"logo.png\">"
                       "<p>Prezada Sra. Conceição, a audiência da ação de indenização será em São Paulo.</p>"
                       "</body></html>"));
        program.dialogs.setNextFile(program.file(QStringLiteral("carta.htm")));
        program.click("SpeedButton15");
        QVERIFY(program.waitForLoad());

        const QString printed = program.file(QStringLiteral("carta-impressa.pdf"));
        program.printTo(printed);
        QVERIFY2(program.dialogs.shown.isEmpty(), qPrintable(program.dialogs.texts().join(u'|')));
        const QString text = pdfText(printed);
        QVERIFY2(text.contains(QStringLiteral("Prezada Sra. Conceição")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ação de indenização será em São Paulo")));
        QVERIFY(popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printed})
                    .split(u'\n', Qt::SkipEmptyParts)
                    .size() > 2);

        program.savePdf(program.file(QStringLiteral("carta-salva")));
        QCOMPARE(program.dialogs.texts(),
                 QStringList{Program::saved(program.file(QStringLiteral("carta-salva.pdf")))});
        program.dialogs.clear();
        QVERIFY(
            pdfText(program.file(QStringLiteral("carta-salva.pdf"))).contains(QStringLiteral("Conceição")));

        program.dialogs.setNextFile(program.file(QStringLiteral("Carta Dr. Silva")));
        program.click("SpeedButton14");
        QVERIFY(QFileInfo::exists(program.file(QStringLiteral("Carta Dr. Silva.htm"))));
        QCOMPARE(program.browser->currentPath(), program.file(QStringLiteral("Carta Dr. Silva.htm")));
        QVERIFY(program.dialogs.shown.isEmpty());
    }
};

VELMORA_WINDOW_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
