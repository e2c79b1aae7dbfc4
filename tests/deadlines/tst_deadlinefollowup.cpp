// What an office does with its deadlines after counting them, on a fixed today (Thursday
// 5 March 2026, TJSP): the lists saved as PDF and said so, under names that tell them apart;
// "Prazos da Semana" over a period typed, its columns sized to what it lists and its heading
// naming the period once; a recount kept said so and its list printed for the lawyers; a
// recount not kept marked in the record's deadlines, whose memory opens at the count's first
// day; the deadline of a deleted record named and closed; a deadline opened from the week
// while the register is filtered.

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/smallwindows.h"
#include "controls.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "deadlines/courtcalendarwindow.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlineswindow.h"
#include "deadlines/entrysheetwindow.h"
#include "deadlines/recountwindow.h"
#include "deadlines/weekwindow.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

namespace {

void click(QWidget* window, const char* name) {
    QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
}

const QString kLongName = QStringLiteral("Maria Aparecida dos Santos Albuquerque de Oliveira");

// Ana's record (Dra. Carla's) and Maria's, both TJSP cases; today is Thursday 5 March 2026.
struct Office {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    explicit Office(const char* today = "05/03/2026") {
        qputenv("VELMORA_HOJE", today);
        env.install();
        env.addRecords({{{"AGE_NOME", "Ana Paula Ferreira"},
                         {"AGE_PROC", "1002345-60.2026.8.26.0114"},
                         {"AGE_ADV", "Dra. Carla Mendes"}},
                        {{"AGE_NOME", kLongName},
                         {"AGE_PROC", "1009999-11.2026.8.26.0100"},
                         {"AGE_ADV", "Dr. Paulo Lima"}}});
        app = startProgram(env);
        app->ver()->Timer1Timer();
    }
    ~Office() { qunsetenv("VELMORA_HOJE"); }

    Database db() const { return app->dataModule()->ADOConnection1->database(); }
    DeadlineStore store() const { return DeadlineStore(db(), app->clock()); }
    Deadline stored(qint64 code, const QString& description, QDate notice, int days) {
        Deadline deadline;
        deadline.code = code;
        deadline.description = description;
        deadline.request.date = notice;
        deadline.request.days = days;
        deadline.court = QStringLiteral("TJSP");
        DeadlineStore deadlines = store();
        return deadlines.add(deadline, CourtCalendars::read(db()));
    }
    // "Prazos" of the register's record in that row, the first of its deadlines chosen.
    DeadlinesWindow* openDeadlines(int row) {
        RegisterWindow* cadastro = openRegister(*app, 0);
        app->dataModule()->ADOTable1->moveTo(row);
        click(cadastro, "BtnPrazos");
        auto* list = control<QTableView>(app->prazos(), "GridPrazos");
        list->setCurrentIndex(list->model()->index(0, 0));
        return app->prazos();
    }
    WeekWindow* openWeek() {
        trigger("ActPrazosSemana");
        return app->prazosSemana();
    }
    void trigger(const char* action) {
        QAction* found = app->principal()->findChild<QAction*>(QString::fromUtf8(action));
        if (!found)
            qFatal("no %s", action);
        found->trigger();
    }
    // A day without service added to TJSP's calendar, as "Calendário Forense" adds it.
    RecountWindow* closeTheCourtOn(const QString& day) {
        trigger("ActCalendarioForense");
        CourtCalendarWindow* calendar = app->calendarioForense();
        QTest::keyClicks(control<QLineEdit>(calendar, "EditDia"), day);
        typeText(control<QLineEdit>(calendar, "EditMotivo"), QStringLiteral("Falha do sistema"));
        click(calendar, "BtnIncluirDia");
        return app->recontados();
    }
    // The text of a PDF, as pdftotext reads it.
    static QString pdfText(const QString& pdf) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

QTableView* weekGrid(QWidget* window) {
    return control<QTableView>(window, "GridPrazosSemana");
}

// A double click on the first row of the week's list.
void openFirstRow(QWidget* week) {
    QTableView* grid = weekGrid(week);
    const QPoint place = grid->visualRect(grid->model()->index(0, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, place);
}

} // namespace

class TestDeadlineFollowUp : public QObject {
    Q_OBJECT

  private slots:
    // Each list saved as PDF is offered in the user's folder under a name that tells it apart,
    // then said where it went, with "Abrir pasta" beside OK.
    void savedPdfsAreConfirmed_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("offered");
        QTest::newRow("semana") << QStringLiteral("semana")
                                << QStringLiteral("Prazos da Semana - 05-03-2026 a %1.pdf");
        QTest::newRow("lançados") << QStringLiteral("lançados")
                                  << QStringLiteral("Prazos lançados - 05-03-2026.pdf");
        QTest::newRow("recontados") << QStringLiteral("recontados")
                                    << QStringLiteral("Prazos recontados - 05-03-2026.pdf");
    }
    void savedPdfsAreConfirmed() {
        QFETCH(QString, list);
        QFETCH(QString, offered);
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 3);
        QWidget* window = office.openWeek();
        const char* button = "BtnSalvarPDFPrazos";
        if (list == QStringLiteral("lançados")) {
            click(window, "BtnPrazosLancados");
            window = office.app->prazosLancados();
            button = "BtnSalvarPDFLancados";
        } else if (list == QStringLiteral("recontados")) {
            window = office.closeTheCourtOn(QStringLiteral("09032026"));
            QVERIFY(window->isVisible());
            button = "BtnSalvarPDFRecontagem";
        }
        office.dialogs.clear();
        QDir().mkpath(office.env.root() + QStringLiteral("pasta"));
        const QString pdf = office.env.root() + QStringLiteral("pasta/lista.pdf");
        office.dialogs.setNextFile(pdf);
        office.dialogs.setNextAnswer(Dialogs::Button::OpenFolder);
        click(window, button);
        // The week ends on the seventh day with service of the courts' latest.
        offered.replace(QStringLiteral("%1"),
                        office.app->prazosSemana()->bounds().last.toString(u"dd-MM-yyyy"));
        QCOMPARE(office.dialogs.fileRequests.last().suggested, Dialogs::userFolder() + u'/' + offered);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(office.dialogs.texts(),
                 QStringList{QStringLiteral("O PDF foi salvo em:\n") + QDir::toNativeSeparators(pdf)});
        QCOMPARE(office.dialogs.shown.first().buttons,
                 (QList<Dialogs::Button>{Dialogs::Button::Ok, Dialogs::Button::OpenFolder}));
        QCOMPARE(office.dialogs.foldersShown, QStringList{office.env.root() + QStringLiteral("pasta")});
    }

    // The memory printed to a PDF (no printer installed) is offered under the deadline and the
    // client, and said where it went.
    void memoryPdfNamedAndConfirmed() {
        Office office;
        office.stored(2, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        DeadlinesWindow* prazos = office.openDeadlines(1);
        QString offered;
        const QString pdf = office.env.root() + QStringLiteral("memoria.pdf");
        office.dialogs.setNextPrinterAnswer([&](QPrinter& printer) {
            offered = QFileInfo(printer.outputFileName()).fileName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        office.dialogs.clear();
        click(prazos, "BtnImprimirMemoria");
        if (!offered.isEmpty())
            QCOMPARE(offered, QStringLiteral("Memória de cálculo - Contestação - ") + kLongName +
                                  QStringLiteral(".pdf"));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(office.dialogs.texts(),
                 QStringList{QStringLiteral("O PDF foi salvo em:\n") + QDir::toNativeSeparators(pdf)});
    }

    // A period typed: the columns take the width of what the list now holds, and the printed
    // heading names the period by its dates alone.
    void aPeriodTyped() {
        Office office;
        office.stored(2, QStringLiteral("Contestação"), QDate(2026, 3, 5), 5);
        WeekWindow* window = office.openWeek();
        auto* period = control<QComboBox>(window, "ComboPeriodo");
        period->setCurrentIndex(period->findText(QStringLiteral("Período")));
        QCOMPARE(weekGrid(window)->model()->rowCount(), 0);
        control<QLineEdit>(window, "EditDe")->setText(QStringLiteral("09/03/2026"));
        control<QLineEdit>(window, "EditAte")->setText(QStringLiteral("20/03/2026"));
        QCOMPARE(weekGrid(window)->model()->rowCount(), 1);
        const QFontMetrics metrics(weekGrid(window)->font());
        QVERIFY(weekGrid(window)->columnWidth(0) >
                metrics.horizontalAdvance(QStringLiteral("12/03/2026 (quinta-feira)")));
        QVERIFY(weekGrid(window)->columnWidth(2) > metrics.horizontalAdvance(kLongName));

        const QString pdf = office.env.root() + QStringLiteral("periodo.pdf");
        office.dialogs.setNextFile(pdf);
        click(window, "BtnSalvarPDFPrazos");
        QCOMPARE(QFileInfo(office.dialogs.fileRequests.last().suggested).fileName(),
                 QStringLiteral("Prazos da Semana - 09-03-2026 a 20-03-2026.pdf"));
        const QString printed = Office::pdfText(pdf);
        QVERIFY2(printed.contains(QStringLiteral("Período: vencimento de 09/03/2026 a 20/03/2026")),
                 qPrintable(printed));
        QVERIFY(!printed.contains(QStringLiteral("Período: Período")));
    }

    // A recount kept says how many due dates it wrote, and its list, with each case number
    // and lawyer, is printed for the lawyers.
    void aRecountKeptSaysSoAndPrints() {
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        office.stored(2, QStringLiteral("Réplica"), QDate(2026, 3, 5), 10);
        RecountWindow* recount = office.closeTheCourtOn(QStringLiteral("11032026"));
        QVERIFY(recount->isVisible());
        click(recount, "BtnConfirmar");
        const QString said = control<QLabel>(recount, "LabelMotivo")->text();
        QVERIFY2(said.startsWith(QStringLiteral("2 vencimentos gravados em 05/03/2026")), qPrintable(said));
        QVERIFY(!control<QPushButton>(recount, "BtnConfirmar")->isVisible());
        QStringList rows = gridRows(control<QTableView>(recount, "GridRecontados"), {3, 4});
        rows.sort();
        QCOMPARE(rows, (QStringList{"1002345-60.2026.8.26.0114|Dra. Carla Mendes",
                                    "1009999-11.2026.8.26.0100|Dr. Paulo Lima"}));

        const QString pdf = office.env.root() + QStringLiteral("recontados.pdf");
        office.dialogs.setNextFile(pdf);
        click(recount, "BtnSalvarPDFRecontagem");
        const QString printed = Office::pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("Prazos recontados"), QStringLiteral("2 vencimentos gravados"),
              QStringLiteral("1002345-60.2026.8.26.0114"), QStringLiteral("Dra. Carla Mendes"),
              QStringLiteral("1009999-11.2026.8.26.0100"), QStringLiteral("Dr. Paulo Lima"),
              QStringLiteral("dia 11/03/2026 (Sem expediente: Falha do sistema) incluído")})
            QVERIFY2(printed.contains(expected), qPrintable(expected + u'\n' + printed));
        click(recount, "BtnCancelar");
        QVERIFY(!recount->isVisible());
    }

    // A notice on the last day before the recess: its memory opens with the count's first day,
    // after the recess, in sight, however far down the list it is.
    void theMemoryOpensAtItsFirstDay() {
        Office office("19/12/2025");
        office.stored(1, QStringLiteral("Réplica"), QDate(2025, 12, 19), 15);
        DeadlinesWindow* prazos = office.openDeadlines(0);
        QApplication::processEvents();
        auto* memory = control<QTableView>(prazos, "GridMemoria");
        int first = -1;
        for (int row = 0; row < memory->model()->rowCount() && first < 0; ++row)
            if (memory->model()->index(row, 3).data().toString() == QStringLiteral("1"))
                first = row;
        QVERIFY(first > 10);
        QVERIFY(memory->viewport()->rect().intersects(memory->visualRect(memory->model()->index(first, 0))));
    }

    // The deadline of a record deleted with its deadlines kept keeps the record's name and case
    // number in the week, and opens in "Prazos", where it is concluded or deleted.
    void aDeletedRecordsDeadlineCloses_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("concluído") << QStringLiteral("BtnConcluirPrazo");
        QTest::newRow("excluído") << QStringLiteral("BtnExcluirPrazo");
    }
    void aDeletedRecordsDeadlineCloses() {
        QFETCH(QString, button);
        Office office;
        const Deadline kept = office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 3), 2);
        RegisterWindow* cadastro = openRegister(*office.app, 0);
        office.app->dataModule()->ADOTable1->moveTo(0);
        office.dialogs.setNextAnswer(Dialogs::Button::Yes); // "Confirme Operação"
        office.dialogs.setNextAnswer(Dialogs::Button::No);  // its deadlines stay
        click(cadastro, "BtnExcluir");
        QCOMPARE(office.env.recordCount(), 1);

        WeekWindow* week = office.openWeek();
        QCOMPARE(gridRows(weekGrid(week), {2, 3, 4, 5}),
                 QStringList{"Ana Paula Ferreira (registro 1 excluído)|1002345-60.2026.8.26.0114|Contestação|"
                             "Dra. Carla Mendes"});
        openFirstRow(week);
        DeadlinesWindow* prazos = office.app->prazos();
        QVERIFY2(prazos->isVisible(), qPrintable(office.dialogs.texts().join(u'|')));
        QCOMPARE(
            control<QLabel>(prazos, "LabelRegistro")->text(),
            QStringLiteral("Registro 1 (excluído) — Ana Paula Ferreira — Processo 1002345-60.2026.8.26.0114 "
                           "(TJSP)"));
        QVERIFY(!control<QPushButton>(prazos, "BtnNovoPrazo")->isEnabled());
        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(prazos, button.toUtf8().constData());
        QVERIFY2(office.dialogs.texts().size() <= 1, qPrintable(office.dialogs.texts().join(u'|')));
        const std::optional<Deadline> after = office.store().find(kept.id);
        if (button == QStringLiteral("BtnConcluirPrazo"))
            QCOMPARE(after->doneOn, QDate(2026, 3, 5));
        else
            QVERIFY(!after);
        QCOMPARE(weekGrid(week)->model()->rowCount(), 0);
    }

    // A deadline opened from the week while the register's search leaves its record out: the
    // user is asked, and the search cleared to show it; or nothing moves.
    void openedWhileTheRegisterIsFiltered_data() {
        QTest::addColumn<bool>("clear");
        QTest::newRow("filtro retirado") << true;
        QTest::newRow("filtro mantido") << false;
    }
    void openedWhileTheRegisterIsFiltered() {
        QFETCH(bool, clear);
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 3), 2);
        RegisterWindow* cadastro = openRegister(*office.app, 7);
        QTest::keyClicks(control<QLineEdit>(cadastro, "Efiltro"), QStringLiteral("Maria"));
        QCOMPARE(office.app->dataModule()->ADOTable1->recordCount(), 1);
        cadastro->hide();
        WeekWindow* week = office.openWeek();
        office.dialogs.clear();
        office.dialogs.setNextAnswer(clear ? Dialogs::Button::Yes : Dialogs::Button::No);
        openFirstRow(week);
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY(office.dialogs.texts().first().startsWith(
            QStringLiteral("O registro 1 não está entre os mostrados no cadastro, que está filtrado (Nome "
                           "começa com \"Maria\")")));
        QCOMPARE(cadastro->isVisible(), clear);
        QCOMPARE(office.app->dataModule()->ADOTable1->recordCount(), clear ? 2 : 1);
        if (clear) {
            QCOMPARE(office.app->dataModule()->ADOTable1->fieldText(QStringLiteral("AGE_NOME")),
                     QStringLiteral("Ana Paula Ferreira"));
            QVERIFY(control<QLineEdit>(cadastro, "Efiltro")->text().isEmpty());
        }
    }

    // Importing a court's act starts in the user's folder, not the program's.
    void actsAreImportedFromTheUsersFolder() {
        Office office;
        office.trigger("ActCalendarioForense");
        click(office.app->calendarioForense(), "BtnImportarAto");
        QCOMPARE(office.dialogs.fileRequests.size(), 1);
        QCOMPARE(office.dialogs.fileRequests.first().suggested, Dialogs::userFolder());
    }
};

VELMORA_WINDOW_TEST_MAIN(TestDeadlineFollowUp)
#include "tst_deadlinefollowup.moc"
