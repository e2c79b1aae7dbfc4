// The deadline windows driven as a user drives them: "Prazos" from the register counting a
// deadline as it is typed, kept, done, reopened and deleted, its memory printed to PDF;
// "Calendário Forense" adding and removing a court's day, which offers the deadlines whose
// due date moves in "Prazos recontados", kept only when confirmed; a court without an act
// said so, and an act imported; the register's delete asking about open deadlines; the
// history window showing each step; the program's today from VELMORA_HOJE.

#include "app/application.h"
#include "app/mainwindow.h"
#include "controls.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "deadlines/courtcalendarwindow.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlineswindow.h"
#include "deadlines/recountwindow.h"
#include "files.h"
#include "history/historywindow.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

void click(QWidget* window, const char* name) {
    QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
}

void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

void choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

QString vencimento(QWidget* window) {
    return control<QLabel>(window, "LabelVencimento")->text();
}

// The memory of calculation the window prints, as a PDF saved in `folder`, read back as text.
QString printedMemory(DeadlinesWindow* window, ScriptedDialogs& dialogs, const QTemporaryDir& folder) {
    const QString pdf = folder.filePath(QStringLiteral("memoria.pdf"));
    dialogs.setNextPrinterAnswer([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    click(window, "BtnImprimirMemoria");
    // The PDF written is said, with where it went; nothing else is.
    if (dialogs.shown.isEmpty() || dialogs.shown.last().text != QStringLiteral("O PDF foi salvo em:\n") + pdf)
        return {};
    dialogs.shown.removeLast();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

// An office whose first record is a TJSP case, its second a TRF3 one of São Paulo (6100); today is Thursday
// 5 March 2026.
struct Office {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    // `rioRecord`: a third record, a TJRJ case of the capital's comarca (origin 0001) whose
    // client lives in Niterói.
    explicit Office(bool rioRecord = false) {
        qputenv("VELMORA_HOJE", "05/03/2026");
        env.install();
        env.addRecords({{{"AGE_NOME", "Ana Paula Ferreira"},
                         {"AGE_PROC", "1002345-60.2026.8.26.0114"},
                         {"AGE_VARA", "2ª Vara Cível de Campinas"}},
                        {{"AGE_NOME", "Bruno Tavares"}, {"AGE_PROC", "5001234-32.2026.4.03.6100"}}});
        if (rioRecord)
            env.addRecords({{{"AGE_NOME", "Carla Menezes"},
                             {"AGE_PROC", "0801234-68.2026.8.19.0001"},
                             {"AGE_CIDADE", "Niterói"},
                             {"AGE_UF", "RJ"}}});
        app = startProgram(env);
    }
    ~Office() { qunsetenv("VELMORA_HOJE"); }

    DeadlinesWindow* openDeadlines(int row) {
        RegisterWindow* cadastro = openRegister(*app, 0);
        app->dataModule()->ADOTable1->moveTo(row);
        click(cadastro, "BtnPrazos");
        return app->prazos();
    }
    DeadlineStore store() const {
        return DeadlineStore(app->dataModule()->ADOConnection1->database(), app->clock());
    }
    Deadline stored(qint64 code, const QString& description, QDate date, int days) {
        Deadline deadline;
        deadline.code = code;
        deadline.description = description;
        deadline.request.date = date;
        deadline.request.days = days;
        deadline.court = code == 2 ? QStringLiteral("TRF3") : QStringLiteral("TJSP");
        DeadlineStore deadlines = store();
        return deadlines.add(deadline, CourtCalendars::read(deadlines.database()));
    }
    CourtCalendarWindow* openCalendar() {
        QAction* action = app->principal()->findChild<QAction*>(QStringLiteral("ActCalendarioForense"));
        if (!action)
            qFatal("no ActCalendarioForense");
        action->trigger();
        return app->calendarioForense();
    }
};

} // namespace

class TestDeadlinesWindow : public QObject {
    Q_OBJECT

  private slots:
    // The due date follows what is typed, for each kind of notice, each checked by hand:
    // TJSP 2026 (no service on 2 and 3 April), a Thursday notice on 5 March.
    void countsAsTheUserTypes() {
        Office office;
        DeadlinesWindow* window = office.openDeadlines(0);
        QVERIFY(window->isVisible());
        QCOMPARE(
            control<QLabel>(window, "LabelRegistro")->text(),
            QStringLiteral("Registro 1 — Ana Paula Ferreira — Processo 1002345-60.2026.8.26.0114 (TJSP)"));
        QCOMPARE(control<QComboBox>(window, "ComboTribunal")->currentText(), QStringLiteral("TJSP"));
        typeText(control<QLineEdit>(window, "EditDescricao"), QStringLiteral("Contestação"));
        // The usual deadline brings its days and counting.
        QCOMPARE(control<QLineEdit>(window, "EditDias")->text(), QStringLiteral("15"));
        QCOMPARE(control<QComboBox>(window, "ComboContagem")->currentText(), QStringLiteral("Dias úteis"));
        auto* date = control<QLineEdit>(window, "EditInicio");
        date->setFocus();
        QTest::keyClicks(date, QStringLiteral("05032026"));
        QCOMPARE(date->text(), QStringLiteral("05/03/2026"));
        // Day 1 on Friday 6 March; 15 working days end on Thursday 26 March.
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 26/03/2026 (quinta-feira)"));
        auto* memory = control<QTableView>(window, "GridMemoria");
        QCOMPARE(memory->model()->rowCount(), 22);
        QCOMPARE(gridRows(memory, {0, 2, 3}).first(), QStringLiteral("05/03/2026|Intimação|"));
        QCOMPARE(gridRows(memory, {0, 2, 3, 4}).at(2), QStringLiteral("07/03/2026|Não conta||Sábado"));
        QCOMPARE(gridRows(memory, {0, 2, 3}).last(), QStringLiteral("26/03/2026|Vencimento|15"));

        // Published on Friday 6 March, the first day the Monday after: due Friday 27 March.
        choose(control<QComboBox>(window, "ComboEvento"), QStringLiteral("Disponibilização no DJEN"));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 27/03/2026 (sexta-feira)"));
        QVERIFY(!control<QLineEdit>(window, "EditAberta")->isVisible());
        // Sent and not opened: the notice on the tenth day, Sunday 15 March, taken as given on
        // Monday 16; day 1 on the 17th, 2 and 3 April without service: due Wednesday 8 April.
        choose(control<QComboBox>(window, "ComboEvento"),
               QStringLiteral("Intimação pelo Domicílio Judicial Eletrônico"));
        QVERIFY(control<QLineEdit>(window, "EditAberta")->isVisible());
        QCOMPARE(control<QLabel>(window, "LabelInicio")->text(), QStringLiteral("Enviada em:"));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 08/04/2026 (quarta-feira)"));
        // Opened on Monday 9 March: day 1 on the 10th, due Monday 30 March.
        auto* opened = control<QLineEdit>(window, "EditAberta");
        opened->setFocus();
        QTest::keyClicks(opened, QStringLiteral("09032026"));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 30/03/2026 (segunda-feira)"));
        // Doubled: 30 working days from the 10th, past 2 and 3 April and 20 and 21 April,
        // due Friday 24 April.
        auto* doubled = control<QCheckBox>(window, "CheckDobro");
        QTest::mouseClick(doubled, Qt::LeftButton, {}, QPoint(6, doubled->height() / 2));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 24/04/2026 (sexta-feira)"));
        QVERIFY(control<QLabel>(window, "LabelCalendario")
                    ->text()
                    .contains(QStringLiteral("Provimento CSM nº 2.813/2025")));
        retype(control<QLineEdit>(window, "EditDias"), QString());
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: informe os dias do prazo."));
        QCOMPARE(memory->model()->rowCount(), 0);
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // A federal case is placed by its number's origin code (TRF3 6100: São Paulo), Comarca offers
    // the court's cities, and without a city the due date's line says no state's or city's day
    // was counted.
    void federalCasePlacedByItsNumber() {
        Office office;
        DeadlinesWindow* window = office.openDeadlines(1);
        QCOMPARE(control<QComboBox>(window, "ComboTribunal")->currentText(), QStringLiteral("TRF3"));
        auto* comarca = control<QComboBox>(window, "ComboComarca");
        QCOMPARE(comarca->currentText(), QStringLiteral("São Paulo/SP"));
        QVERIFY(comarca->findText(QStringLiteral("Campo Grande/MS")) > 0);
        QVERIFY(comarca->findText(QStringLiteral("Santos/SP")) > 0);
        retype(control<QLineEdit>(window, "EditDias"), QStringLiteral("3"));
        retype(control<QLineEdit>(window, "EditInicio"), QStringLiteral("08072026"));
        // 9 de julho, Thursday, by Lei estadual 9.497/1997: due Tuesday 14 July.
        const QString withoutAct =
            QStringLiteral("Sem o ato do tribunal para 2026: dias por lei; confira o calendário do tribunal");
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 14/07/2026 (terça-feira) — ") + withoutAct);
        comarca->setFocus();
        comarca->lineEdit()->selectAll();
        QTest::keyClick(comarca->lineEdit(), Qt::Key_Delete);
        QCOMPARE(
            vencimento(window),
            QStringLiteral("Vencimento: 13/07/2026 (segunda-feira) — ") + withoutAct +
                QStringLiteral(" — Cidade do processo desconhecida: nenhum feriado estadual ou municipal foi "
                               "contado; escolha a comarca"));
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // The comarca comes from the case number's origin code, the state's and the capital's days
    // by law count, and a court without its act says so on the due date line; what cannot be
    // a deadline is refused with a word, never counted as something else.
    void comarcaLawAndInputFromTheRecord() {
        Office office(true);
        DeadlinesWindow* window = office.openDeadlines(2);
        QCOMPARE(control<QComboBox>(window, "ComboTribunal")->currentText(), QStringLiteral("TJRJ"));
        QCOMPARE(control<QComboBox>(window, "ComboComarca")->currentText(), QStringLiteral("Rio de Janeiro"));
        typeText(control<QLineEdit>(window, "EditDescricao"), QStringLiteral("Manifestação"));
        auto* days = control<QLineEdit>(window, "EditDias");
        retype(days, QStringLiteral("5"));
        auto* date = control<QLineEdit>(window, "EditInicio");
        retype(date, QStringLiteral("20042026"));
        // Tiradentes on Tuesday 21 and São Jorge on Thursday 23: due Wednesday 29 April.
        QCOMPARE(
            vencimento(window),
            QStringLiteral("Vencimento: 29/04/2026 (quarta-feira) — Sem o ato do tribunal para 2026: dias "
                           "por lei; confira o calendário do tribunal"));
        const QString note = control<QLabel>(window, "LabelCalendario")->text();
        QVERIFY2(note.contains(QStringLiteral("Sem o ato do tribunal para 2026: dias por lei; confira o "
                                              "calendário do tribunal.")),
                 qPrintable(note));
        QVERIFY2(note.contains(QStringLiteral("Dias por lei de RJ e de Rio de Janeiro.")), qPrintable(note));
        QTemporaryDir folder;
        const QString printed = printedMemory(window, office.dialogs, folder);
        QVERIFY2(printed.contains(QStringLiteral("Sem o ato do tribunal para 2026")), qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("São Jorge")), qPrintable(printed));

        for (const QString& typed : {QStringLiteral("-5"), QStringLiteral("1000")}) {
            retype(days, typed);
            QCOMPARE(days->text(), typed);
            QCOMPARE(vencimento(window),
                     QStringLiteral("Vencimento: o prazo deve ter de 1 a 730 dias (\"%1\" não é um prazo).")
                         .arg(typed));
        }
        click(window, "BtnGravarPrazo");
        QCOMPARE(
            office.dialogs.texts().value(0),
            QStringLiteral("O prazo não foi gravado: o prazo deve ter de 1 a 730 dias (\"1000\" não é um "
                           "prazo)."));
        QVERIFY(office.store().ofRecord(3).isEmpty());

        retype(days, QStringLiteral("5"));
        retype(date, QStringLiteral("31022026"));
        days->setFocus(); // leaving the date keeps it as typed
        QCOMPARE(date->text(), QStringLiteral("31/02/2026"));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: a data 31/02/2026 não existe."));
        QCOMPARE(control<QTableView>(window, "GridMemoria")->model()->rowCount(), 0);
    }

    // Kept with the record, then done, reopened and deleted, each from the list; the
    // history window shows each step.
    void keptDoneReopenedAndDeleted() {
        Office office;
        DeadlinesWindow* window = office.openDeadlines(0);
        typeText(control<QLineEdit>(window, "EditDescricao"), QStringLiteral("Réplica"));
        QTest::keyClicks(control<QLineEdit>(window, "EditInicio"), QStringLiteral("05032026"));
        click(window, "BtnGravarPrazo");
        auto* list = control<QTableView>(window, "GridPrazos");
        QCOMPARE(gridRows(list, {0, 1, 2, 3, 4, 5}),
                 QStringList{"Réplica|Intimação em 05/03/2026|15|Dias úteis|26/03/2026 (quinta-feira)|"});
        const QList<Deadline> kept = office.store().ofRecord(1);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].due, QDate(2026, 3, 26));
        QCOMPARE(kept[0].entered.when.date(), QDate(2026, 3, 5));

        // Changed: 5 days instead of 15.
        retype(control<QLineEdit>(window, "EditDias"), QStringLiteral("5"));
        QCOMPARE(vencimento(window), QStringLiteral("Vencimento: 12/03/2026 (quinta-feira)"));
        click(window, "BtnGravarPrazo");
        QCOMPARE(office.store().ofRecord(1)[0].due, QDate(2026, 3, 12));
        QCOMPARE(gridRows(list, {4}), QStringList{"12/03/2026 (quinta-feira)"});

        list->setCurrentIndex(list->model()->index(0, 0));
        click(window, "BtnConcluirPrazo");
        QCOMPARE(gridRows(list, {5}), QStringList{"05/03/2026"});
        QCOMPARE(office.store().ofRecord(1)[0].doneOn, QDate(2026, 3, 5));
        QCOMPARE(control<QPushButton>(window, "BtnConcluirPrazo")->text(), QStringLiteral("Reabrir"));
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(window, "BtnConcluirPrazo");
        QCOMPARE(office.dialogs.texts().last(),
                 QStringLiteral("O prazo «Réplica» foi concluído em 05/03/2026. Reabri-lo?"));
        QVERIFY(!office.store().ofRecord(1)[0].done());

        QTest::mouseClick(control<QPushButton>(office.app->cadastro(), "BtnHistorico"), Qt::LeftButton);
        auto* history = control<QTableView>(office.app->historico(), "DBHistorico");
        QStringList steps = gridRows(history, {3, 4, 5, 6});
        steps.removeIf([](const QString& step) { return !step.startsWith(QStringLiteral("prazo")); });
        QCOMPARE(steps.size(), 6);
        QCOMPARE(steps[0],
                 QStringLiteral("prazo incluído|Prazo||Réplica — Intimação em 05/03/2026, 15 dias úteis, "
                                "TJSP (Campinas) — vencimento em 26/03/2026 (quinta-feira)"));
        QCOMPARE(steps.mid(1),
                 (QStringList{"prazo alterado|Prazo «Réplica»: Aviso|24/03/2026|10/03/2026",
                              "prazo alterado|Prazo «Réplica»: Dias|15|5",
                              "prazo alterado|Prazo «Réplica»: Vencimento|26/03/2026|12/03/2026",
                              "prazo concluído|Prazo «Réplica»|em aberto|concluído em 05/03/2026",
                              "prazo alterado|Prazo «Réplica»: Concluído em|05/03/2026|"}));
        QCOMPARE(gridRows(history, {2}).last(), History::userName(office.store().database()));
        office.app->historico()->hide();

        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(window, "BtnExcluirPrazo");
        QCOMPARE(office.dialogs.texts().last(),
                 QStringLiteral("Excluir o prazo «Réplica», vencimento em 12/03/2026 (quinta-feira)?"));
        QCOMPARE(list->model()->rowCount(), 0);
        QVERIFY(office.store().ofRecord(1).isEmpty());
    }

    // What is typed and not kept is not lost without asking; a deadline another station
    // changed meanwhile is not written over.
    void unsavedTypingAndAStaleDeadline() {
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        const Deadline replica = office.stored(1, QStringLiteral("Réplica"), QDate(2026, 3, 2), 15);
        DeadlinesWindow* window = office.openDeadlines(0);
        auto* list = control<QTableView>(window, "GridPrazos");
        list->setCurrentIndex(list->model()->index(0, 0));
        QCOMPARE(control<QLineEdit>(window, "EditDescricao")->text(), QStringLiteral("Réplica"));
        retype(control<QLineEdit>(window, "EditDias"), QStringLiteral("10"));
        office.dialogs.setNextAnswer(Dialogs::Button::No);
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(office.dialogs.texts().last(),
                 QStringLiteral("O prazo em edição não foi gravado. Descartar o que foi digitado?"));
        QCOMPARE(control<QLineEdit>(window, "EditDias")->text(), QStringLiteral("10"));
        QCOMPARE(list->currentIndex().row(), 0);
        office.dialogs.setNextAnswer(Dialogs::Button::No);
        click(window, "BtnFechar");
        QVERIFY(window->isVisible());
        // "Prazos" pressed again on the same record keeps what is being typed.
        click(office.app->cadastro(), "BtnPrazos");
        QCOMPARE(control<QLineEdit>(window, "EditDias")->text(), QStringLiteral("10"));

        // Another station changes the deadline shown here.
        Deadline elsewhere = replica;
        elsewhere.request.days = 20;
        office.store().change(elsewhere, elsewhere, CourtCalendars());
        office.dialogs.clear();
        click(window, "BtnGravarPrazo");
        QVERIFY(office.dialogs.texts().value(0).startsWith(
            QStringLiteral("Este prazo foi alterado ou excluído em outra "
                           "estação")));
        QCOMPARE(office.store().find(replica.id)->request.days, 20);
        QCOMPARE(control<QLineEdit>(window, "EditDias")->text(), QStringLiteral("20"));
    }

    // The memory of calculation printed to a PDF: the heading, then every day in order.
    void memoryPrintedToPdf() {
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        DeadlinesWindow* window = office.openDeadlines(0);
        auto* list = control<QTableView>(window, "GridPrazos");
        list->setCurrentIndex(list->model()->index(0, 0));
        QTemporaryDir folder;
        const QString printed = printedMemory(window, office.dialogs, folder);
        QVERIFY(office.dialogs.shown.isEmpty());
        const QString pdf = folder.filePath(QStringLiteral("memoria.pdf"));
        for (const char* expected :
             {"Memória de cálculo do prazo: Contestação", "Registro 1 — Ana Paula Ferreira",
              "15 dias úteis. Intimação em 05/03/2026", "Primeiro dia do prazo", "Impresso em 05/03/2026"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), expected);
        // Every day of the memory, in order, under the titles.
        qsizetype at = printed.indexOf(QStringLiteral("Observação"));
        QVERIFY(at > 0);
        for (QDate day(2026, 3, 5); day <= QDate(2026, 3, 26); day = day.addDays(1)) {
            at = printed.indexOf(day.toString(u"dd/MM/yyyy"), at + 1);
            QVERIFY2(at > 0, qPrintable(day.toString()));
        }
        QVERIFY(!QFile::exists(pdf + QStringLiteral(".parcial")));
    }

    // A memory of several pages names the office, the client, the record and the case number
    // at the head of every page, so that a loose sheet is still known for whose it is.
    void memoryNamesTheRecordOnEveryPage() {
        Office office;
        office.app.reset();
        writeFile(office.env.settingsFolder() + QStringLiteral("escritorio.ini"),
                  "[Escritorio]\r\nNome=Advocacia Lima\r\n");
        office.app = startProgram(office.env);
        office.stored(1, QStringLiteral("Prazo longo"), QDate(2026, 3, 5), 120);
        DeadlinesWindow* window = office.openDeadlines(0);
        auto* list = control<QTableView>(window, "GridPrazos");
        list->setCurrentIndex(list->model()->index(0, 0));
        QTemporaryDir folder;
        printedMemory(window, office.dialogs, folder);
        QVERIFY(office.dialogs.shown.isEmpty());
        const QString pdf = folder.filePath(QStringLiteral("memoria.pdf"));
        const auto page = [&](int number) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"),
                        QString::number(number), pdf, QStringLiteral("-")});
            text.waitForFinished(30000);
            return QString::fromUtf8(text.readAllStandardOutput()).simplified();
        };
        QVERIFY(page(3).contains(QStringLiteral("Página 3 de")));
        for (const int number : {1, 2, 3})
            for (const char* expected :
                 {"Advocacia Lima", "Registro 1 — Ana Paula Ferreira", "Processo 1002345-60.2026.8.26.0114"})
                QVERIFY2(
                    page(number).contains(QString::fromUtf8(expected)),
                    qPrintable(QStringLiteral("page %1: %2").arg(number).arg(QString::fromUtf8(expected))));
    }

    // A day added to TJSP's calendar offers the deadlines it moves, the others left out;
    // confirmed, the new due dates are kept; cancelled, none is. Removing the day offers
    // them back.
    void aDayAddedRecountsOnConfirm_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void aDayAddedRecountsOnConfirm() {
        QFETCH(bool, confirm);
        Office office;
        const Deadline crossing = office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        const Deadline before = office.stored(1, QStringLiteral("Manifestação"), QDate(2026, 3, 2), 5);
        const Deadline federal = office.stored(2, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        DeadlinesWindow* deadlines = office.openDeadlines(0);
        CourtCalendarWindow* calendar = office.openCalendar();
        QVERIFY(calendar->isVisible());
        QCOMPARE(control<QComboBox>(calendar, "ComboTribunalCal")->currentText(), QStringLiteral("TJSP"));
        QCOMPARE(control<QSpinBox>(calendar, "SpinAno")->value(), 2026);
        QTest::keyClicks(control<QLineEdit>(calendar, "EditDia"), QStringLiteral("25032026"));
        typeText(control<QLineEdit>(calendar, "EditMotivo"), QStringLiteral("Falha do sistema"));
        click(calendar, "BtnIncluirDia");
        QVERIFY(office.dialogs.shown.isEmpty());
        QVERIFY(gridRows(control<QTableView>(calendar, "GridDias"), {0, 1, 2})
                    .contains(QStringLiteral("25/03/2026 (quarta-feira)|Sem expediente|Falha do sistema")));

        RecountWindow* recount = office.app->recontados();
        QVERIFY(recount->isVisible());
        QCOMPARE(
            gridRows(control<QTableView>(recount, "GridRecontados"), {0, 1, 2}),
            QStringList{
                "1 — Ana Paula Ferreira|Contestação|26/03/2026 (quinta-feira) → 27/03/2026 (sexta-feira)"});
        click(recount, confirm ? "BtnConfirmar" : "BtnCancelar");
        if (confirm) {
            // Kept, the window says so and stays for the list to be printed.
            QVERIFY(control<QLabel>(recount, "LabelMotivo")
                        ->text()
                        .startsWith(QStringLiteral("1 vencimento gravado em 05/03/2026")));
            QCOMPARE(control<QPushButton>(recount, "BtnCancelar")->text(), QStringLiteral("Fechar"));
            click(recount, "BtnCancelar");
        }
        QVERIFY(!recount->isVisible());
        const QDate due = confirm ? QDate(2026, 3, 27) : QDate(2026, 3, 26);
        QCOMPARE(office.store().find(crossing.id)->due, due);
        QCOMPARE(office.store().find(before.id)->version, before.version);
        QCOMPARE(office.store().find(federal.id)->version, federal.version);
        // The record's deadlines, open in "Prazos", show what was kept, and the one whose new date
        // was not kept is marked.
        const QString shown = confirm ? dateWithWeekday(due)
                                      : dateWithWeekday(due) + QStringLiteral(" — a recontar: 27/03/2026");
        QVERIFY2(gridRows(control<QTableView>(deadlines, "GridPrazos"), {4}).contains(shown),
                 qPrintable(gridRows(control<QTableView>(deadlines, "GridPrazos"), {4}).join(u'|')));
        if (!confirm) {
            // Not confirmed, the deadline says its count has changed.
            auto* list = control<QTableView>(deadlines, "GridPrazos");
            list->setCurrentIndex(list->model()->index(1, 0));
            QVERIFY2(vencimento(deadlines).contains(QStringLiteral("gravado como 26/03/2026")),
                     qPrintable(vencimento(deadlines)));
            return;
        }

        auto* days = control<QTableView>(calendar, "GridDias");
        const int row = gridRows(days, {2}).indexOf(QStringLiteral("Falha do sistema"));
        days->setCurrentIndex(days->model()->index(row, 0));
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(calendar, "BtnExcluirDia");
        QCOMPARE(gridRows(control<QTableView>(recount, "GridRecontados"), {2}),
                 QStringList{"27/03/2026 (sexta-feira) → 26/03/2026 (quinta-feira)"});
        click(recount, "BtnConfirmar");
        QCOMPARE(office.store().find(crossing.id)->due, QDate(2026, 3, 26));
        // A day of the law cannot be removed here.
        days->setCurrentIndex(days->model()->index(0, 0));
        office.dialogs.clear();
        click(calendar, "BtnExcluirDia");
        QVERIFY(office.dialogs.texts().value(0).startsWith(
            QStringLiteral("Só os dias incluídos pelo escritório")));
    }

    // A court the program has no act for shows the law's days and says so; an act file
    // imported takes effect, and can be given up again.
    void aCourtWithoutItsActAndAnActImported() {
        Office office;
        CourtCalendarWindow* calendar = office.openCalendar();
        choose(control<QComboBox>(calendar, "ComboTribunalCal"), QStringLiteral("TRT2"));
        const QString withoutAct = QStringLiteral(
            "Sem o ato do tribunal para 2026: dias por lei; confira o calendário do tribunal. Inclua os dias "
            "do ato abaixo, ou importe o arquivo do ato.");
        QCOMPARE(control<QLabel>(calendar, "LabelAto")->text(), withoutAct);
        // The law's days: the nation's, the state's for the whole court, the capital's for its comarca.
        const QStringList lawDays = gridRows(control<QTableView>(calendar, "GridDias"), {0, 2, 3, 4});
        for (const char* expected :
             {"21/04/2026 (terça-feira)|Tiradentes||Lei 662/1949",
              "09/07/2026 (quinta-feira)|Revolução Constitucionalista de 1932||Lei estadual 9.497/1997 (SP)",
              "25/01/2026 (domingo)|Aniversário da Cidade de São Paulo|São Paulo|"
              "Lei municipal 14.485/2007 (São Paulo)"})
            QVERIFY2(lawDays.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!control<QPushButton>(calendar, "BtnRemoverAto")->isEnabled());

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("TRT2-2026.txt"));
        QFile act(file);
        QVERIFY(act.open(QIODevice::WriteOnly));
        act.write("Tribunal: TRT2\r\nAno: 2026\r\nAto: Ato GP n\xC2\xBA 1/2026\r\n"
                  "25/01/2026; Sem expediente; Anivers\xC3\xA1rio de S\xC3\xA3o Paulo; S\xC3\xA3o Paulo\r\n"
                  "10/07/2026; Encerramento antecipado; Jogo do Brasil\r\n");
        act.close();
        office.dialogs.setNextFile(file);
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(calendar, "BtnImportarAto");
        QVERIFY(
            control<QLabel>(calendar, "LabelAto")
                ->text()
                .startsWith(QStringLiteral(
                    "Ato de 2026: Ato GP nº 1/2026, importado pelo escritório do arquivo TRT2-2026.txt")));
        QVERIFY(gridRows(control<QTableView>(calendar, "GridDias"), {0, 1, 3})
                    .contains(QStringLiteral("10/07/2026 (sexta-feira)|Encerramento antecipado|")));
        QCOMPARE(control<QComboBox>(calendar, "ComboComarcaDia")->findText(QStringLiteral("São Paulo")), 1);
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        click(calendar, "BtnRemoverAto");
        QCOMPARE(control<QLabel>(calendar, "LabelAto")->text(), withoutAct);
    }

    // Deleting a record with open deadlines asks whether they go too.
    void deletingARecordAsksAboutItsDeadlines_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qint64>("records");
        QTest::addColumn<int>("deadlines");
        QTest::newRow("they go") << static_cast<int>(Dialogs::Button::Yes) << qint64(1) << 0;
        QTest::newRow("they stay") << static_cast<int>(Dialogs::Button::No) << qint64(1) << 1;
        QTest::newRow("nothing deleted") << static_cast<int>(Dialogs::Button::Cancel) << qint64(2) << 1;
    }
    void deletingARecordAsksAboutItsDeadlines() {
        QFETCH(int, answer);
        QFETCH(qint64, records);
        QFETCH(int, deadlines);
        Office office;
        office.stored(1, QStringLiteral("Contestação"), QDate(2026, 3, 5), 15);
        RegisterWindow* cadastro = openRegister(*office.app, 0);
        office.app->dataModule()->ADOTable1->moveTo(0);
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        office.dialogs.setNextAnswer(static_cast<Dialogs::Button>(answer));
        click(cadastro, "BtnExcluir");
        QCOMPARE(office.dialogs.shown.size(), 2);
        QCOMPARE(office.dialogs.shown[1].caption, QStringLiteral("Prazos em aberto"));
        QVERIFY(office.dialogs.shown[1].text.contains(QStringLiteral(
            "• Contestação — Intimação em 05/03/2026, 15 dias úteis, TJSP — vencimento em 26/03/2026")));
        QCOMPARE(office.env.recordCount(), records);
        QCOMPARE(office.store().ofRecord(1).size(), deadlines);
    }

    // A VELMORA_HOJE that is not a date is said once at start; the system's date is used.
    void aMalformedTodayIsSaid() {
        TestEnvironment env;
        env.install();
        qputenv("VELMORA_HOJE", "31/02/2026");
        ScriptedDialogs dialogs;
        auto app = startProgram(env);
        qunsetenv("VELMORA_HOJE");
        QCOMPARE(
            dialogs.texts().value(0),
            QStringLiteral("A variável VELMORA_HOJE deve ser uma data dd/mm/aaaa, não \"31/02/2026\".\n\nO "
                           "programa usa a data do sistema."));
        QVERIFY(!app->clock().isFixed());
    }

    // The office's list of usual deadlines as any editor saves it: UTF-8 (every Linux editor)
    // or Windows-1252. A line that is not a deadline is named once; the others are offered.
    void usualDeadlinesInEitherEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral("# Prazos do escritório\r\nContrarrazões; 15; úteis\r\n"
                                            "Réplica; 15\r\nApelação; muitos; úteis\r\n");
        QTest::newRow("UTF-8") << text.toUtf8();
        QTest::newRow("Windows-1252") << text.toLatin1(); // these letters are the same in both
    }
    void usualDeadlinesInEitherEncoding() {
        QFETCH(QByteArray, bytes);
        Office office;
        writeFile(office.env.settingsFolder() + QStringLiteral("prazos.txt"), bytes);
        DeadlinesWindow* window = office.openDeadlines(0);
        const auto* offered = qobject_cast<QStringListModel*>(
            control<QLineEdit>(window, "EditDescricao")->completer()->model());
        QCOMPARE(offered->stringList(), (QStringList{"Contrarrazões", "Réplica"}));
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY2(office.dialogs.texts().first().contains(
                     QStringLiteral("prazos.txt, linha 4: os dias devem ser um número de 1 a 730.")),
                 qPrintable(office.dialogs.texts().first()));
        // Opened again, the same problem is not said again.
        window->close();
        office.openDeadlines(1);
        QCOMPARE(office.dialogs.shown.size(), 1);
    }
};

VELMORA_WINDOW_TEST_MAIN(TestDeadlinesWindow)
#include "tst_deadlineswindow.moc"
