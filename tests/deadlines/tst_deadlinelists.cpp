// The office's lists of deadlines driven as a user drives them, on a fixed today (Thursday
// 5 March 2026, TJSP): "Prazos da Semana" from the main window and at start-up, with its
// overdue, today's, near, later and done deadlines, the lawyer and period filters, the
// register opened on a double click, the warning preference and a deadline's own warning,
// the list saved as PDF and read back; "Prazos lançados" with who entered and changed what;
// and a deadline entered over another connection showing in the open list by itself.

#include "app/application.h"
#include "app/mainwindow.h"
#include "calendar/calendarwindow.h"
#include "controls.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/historywriter.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "deadlines/courtcalendarwindow.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlineswindow.h"
#include "deadlines/entrysheetwindow.h"
#include "deadlines/recountwindow.h"
#include "deadlines/weekwindow.h"
#include "files.h"
#include "publications/officelawyers.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testcaldav.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

void click(QWidget* window, const char* name) {
    QTest::mouseClick(control<QPushButton>(window, name), Qt::LeftButton);
}

void choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

// Ana's record (Dra. Carla's) and Bruno's (Dr. Paulo's), both TJSP cases.
const QList<QMap<QString, QString>> kRecords = {
    {{"AGE_NOME", "Ana Paula Ferreira"},
     {"AGE_PROC", "1002345-60.2026.8.26.0114"},
     {"AGE_ADV", "Dra. Carla Mendes"}},
    {{"AGE_NOME", "Bruno Tavares"}, {"AGE_PROC", "1009999-11.2026.8.26.0100"}, {"AGE_ADV", "Dr. Paulo Lima"}},
};

// A deadline of `days` working days from a notice, counted on TJSP's calendar.
Deadline stored(const Database& db, qint64 code, const QString& description, QDate notice, int days,
                std::optional<int> warningDays = std::nullopt) {
    Deadline deadline;
    deadline.code = code;
    deadline.description = description;
    deadline.request.date = notice;
    deadline.request.days = days;
    deadline.court = QStringLiteral("TJSP");
    deadline.warningDays = warningDays;
    DeadlineStore store(db, Clock::fixedAt(QDate(2026, 3, 5)));
    return store.add(deadline, CourtCalendars::read(db));
}

// Every kind of deadline the list tells apart, each counted by hand on TJSP 2026.
void storeTheWeek(const Database& db) {
    // Friday 27 Feb + 2: Monday 2, Tuesday 3 March: overdue.
    stored(db, 2, QStringLiteral("Réplica"), QDate(2026, 2, 27), 2);
    // Tuesday 3 + 2: Wednesday 4, Thursday 5: due today.
    stored(db, 1, QStringLiteral("Contestação"), QDate(2026, 3, 3), 2);
    // Thursday 5 + 2: Friday 6, Monday 9; warned from Thursday 5: near.
    stored(db, 1, QStringLiteral("Embargos de Declaração"), QDate(2026, 3, 5), 2);
    // Thursday 5 + 6: Friday 13; warned from Wednesday 11: later.
    stored(db, 2, QStringLiteral("Apelação"), QDate(2026, 3, 5), 6);
    // Thursday 5 + 11: Friday 20, past the week (Monday 16 its seventh day with service).
    stored(db, 1, QStringLiteral("Agravo de Instrumento"), QDate(2026, 3, 5), 11);
    // Thursday 5 + 3: Tuesday 10, done.
    const Deadline done = stored(db, 1, QStringLiteral("Contrarrazões"), QDate(2026, 3, 5), 3);
    DeadlineStore(db, Clock::fixedAt(QDate(2026, 3, 5))).markDone(done, QDate(2026, 3, 5));
}

struct Office {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    explicit Office(bool withDeadlines = true, const QByteArray& preferences = {}) {
        qputenv("VELMORA_HOJE", "05/03/2026");
        env.install();
        env.addRecords(kRecords);
        if (withDeadlines)
            storeTheWeek(env.openBase());
        if (!preferences.isEmpty())
            writeFile(env.settingsFolder() + QStringLiteral("prazos.ini"), preferences);
        app = startProgram(env);
    }
    ~Office() { qunsetenv("VELMORA_HOJE"); }

    WeekWindow* openWeek() {
        QAction* action = app->principal()->findChild<QAction*>(QStringLiteral("ActPrazosSemana"));
        if (!action)
            qFatal("no ActPrazosSemana");
        action->trigger();
        return app->prazosSemana();
    }
    Database db() const { return app->dataModule()->ADOConnection1->database(); }
};

// The day "Prazos lançados" finds the fixture's steps on: the program's today on a base file;
// on a server the history keeps the server's own time, which the program's clock does not set.
QString sheetDay() {
    return (TestEnvironment::onServer() ? QDate::currentDate() : QDate(2026, 3, 5)).toString(u"dd/MM/yyyy");
}

QTableView* grid(QWidget* window) {
    return control<QTableView>(window, "GridPrazosSemana");
}

// The deadline events a calendar text holds, by deadline number: "start|end|summary|reminders".
QMap<QString, QString> deadlineEvents(const QStringList& read, const QString& identity) {
    QMap<QString, QString> events;
    for (const QString& line : read) {
        const QString uid = line.section(u'|', 0, 0);
        if (!uid.startsWith(QStringLiteral("velmora-%1-").arg(identity)) ||
            !uid.contains(QStringLiteral("-prazo-")))
            continue;
        events.insert(uid.section(QStringLiteral("-prazo-"), 1),
                      QStringList{line.section(u'|', 1, 3), line.section(u'|', 6)}.join(u'|'));
    }
    return events;
}

// Due date, situation, name and deadline of each row.
QStringList rows(QWidget* window) {
    return gridRows(grid(window), {0, 1, 2, 4, 5});
}

} // namespace

class TestDeadlineLists : public QObject {
    Q_OBJECT

  private slots:
    // The week's list by due date: overdue, today's and near ones marked each its own way,
    // the one past the week and the done one left out; "Este mês" brings the later one.
    void theWeekOnAFixedToday() {
        Office office;
        WeekWindow* window = office.openWeek();
        QVERIFY(window->isVisible());
        QCOMPARE(window->objectName(), QStringLiteral("TFRM_PrazosSemana"));
        const QStringList week{
            "03/03/2026 (terça-feira)|Vencido|Bruno Tavares|Réplica|Dr. Paulo Lima",
            "05/03/2026 (quinta-feira)|Vence hoje|Ana Paula Ferreira|Contestação|Dra. Carla Mendes",
            "09/03/2026 (segunda-feira)|A vencer|Ana Paula Ferreira|Embargos de Declaração|Dra. Carla Mendes",
            "13/03/2026 (sexta-feira)||Bruno Tavares|Apelação|Dr. Paulo Lima",
        };
        QCOMPARE(rows(window), week);
        // The farthest court's seventh day with service: the TJPE's, closed on Friday 6 March
        // (Pernambuco's Data Magna).
        QCOMPARE(
            control<QLabel>(window, "LabelTotal")->text(),
            QStringLiteral("4 prazo(s) em aberto: vencidos e com vencimento de 05/03/2026 a 17/03/2026"));
        // Each situation looks its own way; a later one as any row.
        QAbstractItemModel* model = grid(window)->model();
        QSet<QString> looks;
        for (int row = 0; row < 4; ++row)
            looks << QStringLiteral("%1/%2/%3")
                         .arg(model->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color().name(),
                              model->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color().name(),
                              model->index(row, 0).data(Qt::FontRole).value<QFont>().bold() ? "b" : "");
        QCOMPARE(looks.size(), 4);
        QVERIFY(!model->index(3, 0).data(Qt::BackgroundRole).isValid());

        auto* period = control<QComboBox>(window, "ComboPeriodo");
        QCOMPARE(period->currentText(), QStringLiteral("Próximos 7 dias úteis"));
        choose(period, QStringLiteral("Este mês"));
        QCOMPARE(rows(window).size(), 5);
        QCOMPARE(rows(window).last(),
                 QStringLiteral(
                     "20/03/2026 (sexta-feira)||Ana Paula Ferreira|Agravo de Instrumento|Dra. Carla Mendes"));
        choose(period, QStringLiteral("Hoje"));
        QCOMPARE(rows(window), week.mid(0, 2));
        // A range of dates leaves the overdue ones out.
        choose(period, QStringLiteral("Período"));
        QVERIFY(control<QLineEdit>(window, "EditDe")->isVisible());
        control<QLineEdit>(window, "EditDe")->setText(QStringLiteral("09/03/2026"));
        control<QLineEdit>(window, "EditAte")->setText(QStringLiteral("20/03/2026"));
        QCOMPARE(rows(window).size(), 3);
        QVERIFY(rows(window).first().startsWith(QStringLiteral("09/03/2026")));
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // "Todos" and each lawyer named in the records, once; one lawyer's deadlines alone.
    void filteredByLawyer() {
        Office office;
        WeekWindow* window = office.openWeek();
        auto* lawyer = control<QComboBox>(window, "ComboAdvogado");
        QStringList offered;
        for (int i = 0; i < lawyer->count(); ++i)
            offered << lawyer->itemText(i);
        QCOMPARE(offered, (QStringList{"Todos", "Dra. Carla Mendes", "Dr. Paulo Lima"}));
        choose(lawyer, QStringLiteral("Dr. Paulo Lima"));
        QCOMPARE(gridRows(grid(window), {4}), (QStringList{"Réplica", "Apelação"}));
        choose(lawyer, QStringLiteral("Dra. Carla Mendes"));
        QCOMPARE(gridRows(grid(window), {4}), (QStringList{"Contestação", "Embargos de Declaração"}));
        choose(lawyer, QStringLiteral("Todos"));
        QCOMPARE(grid(window)->model()->rowCount(), 4);
    }

    // With the office's lawyers listed, each one's list holds every record whose Advogado field
    // names that lawyer, however it is written, a field naming two lawyers in both lists; the
    // records naming none of them have a list of their own. The lawyer's column is left out of
    // one lawyer's list.
    void officeLawyersLists() {
        Office office;
        const Database db = office.db();
        TestEnvironment::addRecords(
            db, {{{"AGE_NOME", "Carlos"}, {"AGE_ADV", "Dra. Ana Conceição Müller"}},
                 {{"AGE_NOME", "Diana"}, {"AGE_ADV", "ana conceicao muller"}},
                 {{"AGE_NOME", "Elias"}, {"AGE_ADV", "Dra. Ana Conceição Müller, Dr. José Araújo"}},
                 {{"AGE_NOME", "Fábio"}, {"AGE_ADV", "DR. JOSÉ ARAÚJO (OAB/SP 654.321)"}},
                 {{"AGE_NOME", "Gilda"}, {"AGE_ADV", "Ana Conceição Müller Filha"}}});
        for (qint64 code = 3; code <= 7; ++code)
            stored(db, code, QStringLiteral("Prazo %1").arg(code), QDate(2026, 3, 5), 2);
        OfficeLawyers::add(db, QStringLiteral("Ana Conceição Müller"), QStringLiteral("123456"),
                           QStringLiteral("SP"));
        OfficeLawyers::add(db, QStringLiteral("Dr. José Araújo"), QStringLiteral("654321"),
                           QStringLiteral("SP"));
        WeekWindow* window = office.openWeek();
        auto* lawyer = control<QComboBox>(window, "ComboAdvogado");
        QStringList offered;
        for (int i = 0; i < lawyer->count(); ++i)
            offered << lawyer->itemText(i);
        QCOMPARE(offered, (QStringList{"Todos", "Ana Conceição Müller", "Dr. José Araújo",
                                       "Sem advogado do escritório"}));
        const auto names = [&] {
            QStringList found = gridRows(grid(window), {2});
            found.sort();
            return found;
        };
        choose(lawyer, QStringLiteral("Ana Conceição Müller"));
        QCOMPARE(names(), (QStringList{"Carlos", "Diana", "Elias"}));
        QVERIFY(grid(window)->isColumnHidden(WeekList::kLawyerColumn));
        choose(lawyer, QStringLiteral("Dr. José Araújo"));
        QCOMPARE(names(), (QStringList{"Elias", "Fábio"}));
        choose(lawyer, QStringLiteral("Sem advogado do escritório"));
        QCOMPARE(names(), (QStringList{"Ana Paula Ferreira", "Ana Paula Ferreira", "Bruno Tavares",
                                       "Bruno Tavares", "Gilda"}));
        QVERIFY(!grid(window)->isColumnHidden(WeekList::kLawyerColumn));
        choose(lawyer, QStringLiteral("Todos"));
        QCOMPARE(grid(window)->model()->rowCount(), 9);
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // A double click opens the register on the deadline's record.
    void doubleClickOpensTheRecord() {
        Office office;
        WeekWindow* window = office.openWeek();
        QTableView* view = grid(window);
        const QModelIndex bruno = view->model()->index(0, 2);
        view->scrollTo(bruno);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(bruno).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(bruno).center());
        QVERIFY2(office.app->cadastro()->isVisible(), qPrintable(office.dialogs.texts().join(u'|')));
        QCOMPARE(office.app->dataModule()->ADOTable1->fieldText(QStringLiteral("AGE_NOME")),
                 QStringLiteral("Bruno Tavares"));
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // Shown at start-up when there is something to show, unless the user said not to; the
    // choice is kept in prazos.ini.
    void shownAtStartUp_data() {
        QTest::addColumn<bool>("withDeadlines");
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("shown");
        QTest::newRow("por padrão") << true << QByteArray() << true;
        QTest::newRow("sem prazos") << false << QByteArray() << false;
        QTest::newRow("desligado") << true << QByteArray("[Prazos]\r\nsemana_ao_iniciar=não\r\n") << false;
    }
    void shownAtStartUp() {
        QFETCH(bool, withDeadlines);
        QFETCH(QByteArray, preferences);
        QFETCH(bool, shown);
        if (!preferences.isEmpty())
            preferences = QString::fromUtf8(preferences).toLatin1();
        Office office(withDeadlines, preferences);
        WeekWindow* window = office.app->prazosSemana();
        QCOMPARE(window->isVisible(), shown);
        QCOMPARE(control<QCheckBox>(window, "CheckMostrarAoIniciar")->isChecked(), preferences.isEmpty());
        if (shown)
            QCOMPARE(grid(window)->model()->rowCount(), 4);
        QVERIFY(office.dialogs.shown.isEmpty());
    }

    // The office's warning (2 days with service unless changed) and a deadline's own: the
    // later deadline warned 6 days ahead shows as near; the preference, changed, is kept
    // and is what a new deadline starts with.
    void warningDates() {
        Office office;
        const Database db = office.db();
        stored(db, 2, QStringLiteral("Recurso Inominado"), QDate(2026, 3, 5), 6, 6);
        WeekWindow* window = office.openWeek();
        QCOMPARE(gridRows(grid(window), {1, 4}).mid(3),
                 (QStringList{"|Apelação", "A vencer|Recurso Inominado"}));
        auto* spin = control<QSpinBox>(window, "SpinAvisoPadrao");
        QCOMPARE(spin->value(), 2);
        spin->setValue(5);
        QVERIFY(bytesOf(office.env.settingsFolder() + QStringLiteral("prazos.ini")).contains("aviso=5"));
        RegisterWindow* cadastro = openRegister(*office.app, 0);
        office.app->dataModule()->ADOTable1->moveTo(0);
        click(cadastro, "BtnPrazos");
        DeadlinesWindow* prazos = office.app->prazos();
        click(prazos, "BtnNovoPrazo");
        QCOMPARE(control<QSpinBox>(prazos, "SpinAviso")->value(), 5);
    }

    // Saved as PDF: the heading with the office, the period and the day printed, and every
    // row in due-date order across pages.
    void savedAsPdf() {
        Office office;
        const Database db = office.db();
        // 90 more deadlines, due on the 9th to the 16th, stored in no order of due date.
        for (int i = 0; i < 90; ++i)
            stored(db, 1 + i % 2, QStringLiteral("Manifestação %1").arg(i, 2, 10, QLatin1Char('0')),
                   QDate(2026, 3, 5), 7 - i % 6);
        WeekWindow* window = office.openWeek();
        const QStringList texts = gridRows(grid(window), {0, 4});
        QCOMPARE(texts.size(), 94);
        const QString pdf = office.env.root() + QStringLiteral("semana.pdf");
        office.dialogs.setNextFile(pdf);
        click(window, "BtnSalvarPDFPrazos");
        QCOMPARE(office.dialogs.texts(), QStringList{QStringLiteral("O PDF foi salvo em:\n") + pdf});
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected : {"Prazos da Semana", "Período: Próximos 7 dias úteis",
                                     "vencidos e com vencimento de 05/03/2026 a 17/03/2026",
                                     "94 prazo(s) em aberto", "Impresso em 05/03/2026"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), expected);
        // Every row once, in the grid's order, which is the due dates'.
        QDate last;
        qsizetype at = 0;
        for (const QString& row : texts) {
            const QString description = row.section(u'|', 1);
            const QDate due = QDate::fromString(row.left(10), u"dd/MM/yyyy");
            QVERIFY(due >= last);
            last = due;
            const qsizetype found = printed.indexOf(description, at);
            QVERIFY2(found > at, qPrintable(description));
            QCOMPARE(printed.count(description + u' '), 1);
            at = found;
        }
    }

    // "Prazos lançados": the day's entries and changes, by whom and where, in the order
    // made, on a server by each role; another day's sheet is empty.
    void entrySheet() {
        Office office;
        WeekWindow* week = office.openWeek();
        const Deadline later =
            DeadlineStore(office.db()).find(office.app->prazosSemana()->list().ids().at(3)).value();
        Deadline changed = later;
        changed.description = QStringLiteral("Apelação adesiva");
        DeadlineStore store(office.db(), office.app->clock());
        store.change(later, changed, CourtCalendars::read(office.db()));
        click(week, "BtnPrazosLancados");
        EntrySheetWindow* sheet = office.app->prazosLancados();
        QVERIFY(sheet->isVisible());
        QCOMPARE(control<QLineEdit>(sheet, "EditDia")->text(), QStringLiteral("05/03/2026"));
        control<QLineEdit>(sheet, "EditDia")->setText(sheetDay());
        auto* view = control<QTableView>(sheet, "GridPrazosLancados");
        const QStringList entries = gridRows(view, {1, 2, 4, 6});
        const QString user = later.entered.user;
        QVERIFY(!user.isEmpty());
        // Six entered, one of them done and one changed.
        QCOMPARE(entries.size(), 8);
        // Each line with the deadline as that step left it.
        QCOMPARE(entries.count(QStringLiteral("Lançado|%1|Bruno Tavares|Apelação (TJSP)").arg(user)), 1);
        QCOMPARE(entries.count(QStringLiteral("Alterado|%1|Bruno Tavares|Apelação adesiva (TJSP)").arg(user)),
                 1);
        QCOMPARE(
            entries.count(QStringLiteral("Concluído|%1|Ana Paula Ferreira|Contrarrazões (TJSP)").arg(user)),
            1);
        QVERIFY(gridRows(view, {3}).first() == later.entered.station);
        if (TestEnvironment::onServer()) {
            // On a server, each role is its own user: Réplica entered by the staff's role,
            // changed by the owner's.
            QCOMPARE(user, TestEnvironment::staffLogin());
            const Database owner = Database::openServer(office.env.serverOwnerText());
            DeadlineStore byOwner(owner, office.app->clock());
            const Deadline replica = byOwner.find(office.app->prazosSemana()->list().ids().at(0)).value();
            Deadline longer = replica;
            longer.request.days = 3;
            byOwner.change(replica, longer, CourtCalendars::read(owner));
            sheet->refresh();
            const QString ownerName = History::userName(owner);
            QVERIFY(ownerName != user);
            QVERIFY2(gridRows(view, {1, 2, 4, 6})
                         .contains(QStringLiteral("Alterado|%1|Bruno Tavares|Réplica (TJSP)").arg(ownerName)),
                     qPrintable(gridRows(view, {1, 2, 4, 6}).join(u'\n')));
            QVERIFY(
                gridRows(view, {1, 2, 6}).contains(QStringLiteral("Lançado|%1|Réplica (TJSP)").arg(user)));
        }
        control<QLineEdit>(sheet, "EditDia")->setText(QStringLiteral("04/03/2026"));
        QCOMPARE(view->model()->rowCount(), 0);

        control<QLineEdit>(sheet, "EditDia")->setText(sheetDay());
        const QString pdf = office.env.root() + QStringLiteral("lancados.pdf");
        office.dialogs.setNextFile(pdf);
        click(sheet, "BtnSalvarPDFLancados");
        QCOMPARE(office.dialogs.texts(), QStringList{QStringLiteral("O PDF foi salvo em:\n") + pdf});
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& expected : {QStringLiteral("Prazos lançados em ") + sheetDay(),
                                        QStringLiteral("Alterado"), QStringLiteral("Agravo"), user})
            QVERIFY2(printed.contains(expected), qPrintable(expected));
    }

    // Each step a deadline went through that day is a line of its own, with the due date that
    // step gave: entered, recounted when a closed day was added, concluded, deleted.
    void entrySheetProvesEachStep() {
        Office office;
        WeekWindow* week = office.openWeek();
        // Wednesday 11 March closed at TJSP: the Apelação due Friday 13 moves to Monday 16.
        office.app->principal()->findChild<QAction*>(QStringLiteral("ActCalendarioForense"))->trigger();
        CourtCalendarWindow* court = office.app->calendarioForense();
        QTest::keyClicks(control<QLineEdit>(court, "EditDia"), QStringLiteral("11/03/2026"));
        typeText(control<QLineEdit>(court, "EditMotivo"), QStringLiteral("Falha do sistema"));
        click(court, "BtnIncluirDia");
        click(office.app->recontados(), "BtnConfirmar");
        DeadlineStore store(office.db(), office.app->clock());
        for (const Deadline& deadline : store.ofRecord(1))
            if (deadline.description == QStringLiteral("Agravo de Instrumento"))
                store.remove(deadline);

        click(week, "BtnPrazosLancados");
        EntrySheetWindow* sheet = office.app->prazosLancados();
        control<QLineEdit>(sheet, "EditDia")->setText(sheetDay());
        const QStringList entries = gridRows(control<QTableView>(sheet, "GridPrazosLancados"), {1, 6, 7, 8});
        const auto line = [](const char* action, const char* deadline, QDate due, const char* state) {
            return QStringLiteral("%1|%2 (TJSP)|%3|%4")
                .arg(QString::fromUtf8(action), QString::fromUtf8(deadline), dateWithWeekday(due),
                     QString::fromUtf8(state));
        };
        for (const QString& expected :
             {line("Lançado", "Apelação", QDate(2026, 3, 13), "Em aberto"),
              line("Recontado", "Apelação", QDate(2026, 3, 16), "Em aberto"),
              line("Lançado", "Contrarrazões", QDate(2026, 3, 10), "Concluído em 05/03/2026"),
              line("Concluído", "Contrarrazões", QDate(2026, 3, 10), "Concluído em 05/03/2026"),
              line("Lançado", "Agravo de Instrumento", QDate(2026, 3, 20), "Excluído"),
              line("Recontado", "Agravo de Instrumento", QDate(2026, 3, 23), "Excluído"),
              line("Excluído", "Agravo de Instrumento", QDate(2026, 3, 23), "Excluído")})
            QVERIFY2(entries.count(expected) == 1, qPrintable(expected + u'\n' + entries.join(u'\n')));
    }

    // "Exportar Agenda (.ics)" carries each open deadline of the visible set as an all-day
    // event on its due date, with its case number and count in the description, and reminders
    // on the mornings of its warning date and due date; done deadlines are left out.
    void deadlinesInTheIcsExport() {
        Office office;
        const QString identity = Schema::identity(office.db());
        RegisterWindow* cadastro = openRegister(*office.app, 6);
        office.dialogs.clear();
        const QString path = office.env.root() + QStringLiteral("agenda.ics");
        office.dialogs.setNextFile(path);
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnExportarAgenda"), Qt::LeftButton);
        QCOMPARE(
            office.dialogs.texts(),
            QStringList{"A agenda foi exportada para agenda.ics: 0 audiência(s) e 5 prazo(s). 2 registro(s) "
                        "sem data de audiência ficaram de fora."});
        const QStringList read = readWithICalendar(bytesOf(path));
        const QMap<QString, QString> events = deadlineEvents(read, identity);
        // Réplica, due Tuesday 3 March, warned from Friday 27 February: at 8 o'clock of each,
        // 4 days less 8 hours and minus 8 hours before the day begins.
        QCOMPARE(events.value(QStringLiteral("1")),
                 QStringLiteral("2026-03-03|2026-03-04|Prazo: Réplica — Bruno Tavares|-28800,316800"));
        QCOMPARE(events.value(QStringLiteral("3")),
                 QStringLiteral("2026-03-09|2026-03-10|Prazo: Embargos de Declaração — Ana Paula "
                                "Ferreira|-28800,316800"));
        QCOMPARE(events.keys(), (QStringList{"1", "2", "3", "4", "5"}));
        const QString replica = read.filter(QStringLiteral("-2-prazo-1|")).value(0);
        QVERIFY2(replica.section(u'|', 5).startsWith(
                     QStringLiteral("Nº do Processo: 1009999-11.2026.8.26.0100\\n2 dias úteis")),
                 qPrintable(replica));
    }

    // Published to a real CalDAV calendar (Radicale) with the hearings; a deadline marked done
    // in "Prazos" has its event removed, one changed or recounted has it put again.
    void publishedDeadlinesFollowTheirChanges() {
        TestCalDav calendar;
        QVERIFY2(calendar.failure().isEmpty(), qPrintable(calendar.failure()));
        Office office;
        const QString identity = Schema::identity(office.db());
        office.app->principal()->findChild<QAction*>(QStringLiteral("Agenda1"))->trigger();
        CalendarWindow* agenda = office.app->agenda();
        control<QLineEdit>(agenda, "EEndereco")->setText(calendar.calendar().toString());
        control<QLineEdit>(agenda, "EUsuario")->setText(TestCalDav::user());
        click(agenda, "BtnGravar");
        office.dialogs.clear();
        office.dialogs.setNextPassword(TestCalDav::password());
        click(agenda, "BtnPublicar");
        QVERIFY2(office.dialogs.texts().value(0).startsWith(
                     QStringLiteral("A agenda foi publicada: 0 audiência(s) e 5 prazo(s) em aberto.")),
                 qPrintable(office.dialogs.texts().join(u'|')));
        const auto held = [&] {
            QMap<QString, QString> events;
            for (const QByteArray& object : calendar.objects())
                events.insert(deadlineEvents(readWithICalendar(object), identity));
            return events;
        };
        QCOMPARE(held().keys(), (QStringList{"1", "2", "3", "4", "5"}));

        // Ana's "Contestação" (number 2) done, her "Embargos" (number 3) given 5 days.
        RegisterWindow* cadastro = openRegister(*office.app, 0);
        office.app->dataModule()->ADOTable1->moveTo(0);
        click(cadastro, "BtnPrazos");
        DeadlinesWindow* prazos = office.app->prazos();
        auto* list = control<QTableView>(prazos, "GridPrazos");
        QCOMPARE(gridRows(list, {0}).value(0), QStringLiteral("Contestação"));
        list->setCurrentIndex(list->model()->index(0, 0));
        click(prazos, "BtnConcluirPrazo");
        QTRY_COMPARE_WITH_TIMEOUT(held().keys(), (QStringList{"1", "3", "4", "5"}), 10000);
        const int embargos =
            static_cast<int>(gridRows(list, {0}).indexOf(QStringLiteral("Embargos de Declaração")));
        list->setCurrentIndex(list->model()->index(embargos, 0));
        auto* days = control<QLineEdit>(prazos, "EditDias");
        days->setFocus();
        days->selectAll();
        QTest::keyClick(days, Qt::Key_Backspace);
        QTest::keyClicks(days, QStringLiteral("5"));
        click(prazos, "BtnGravarPrazo");
        // Thursday 5 + 5: Thursday 12 March.
        QTRY_COMPARE_WITH_TIMEOUT(held().value(QStringLiteral("3")).left(10), QStringLiteral("2026-03-12"),
                                  10000);
        QCOMPARE(held().size(), 4);

        // Wednesday 11 March closed at TJSP: the deadlines recounted over it move in the
        // calendar once the new dates are kept.
        office.app->principal()->findChild<QAction*>(QStringLiteral("ActCalendarioForense"))->trigger();
        CourtCalendarWindow* court = office.app->calendarioForense();
        QTest::keyClicks(control<QLineEdit>(court, "EditDia"), QStringLiteral("11032026"));
        typeText(control<QLineEdit>(court, "EditMotivo"), QStringLiteral("Falha do sistema"));
        click(court, "BtnIncluirDia");
        RecountWindow* recount = office.app->recontados();
        QVERIFY(recount->isVisible());
        click(recount, "BtnConfirmar");
        QTRY_COMPARE_WITH_TIMEOUT(held().value(QStringLiteral("4")).left(10), QStringLiteral("2026-03-16"),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(held().value(QStringLiteral("3")).left(10), QStringLiteral("2026-03-13"),
                                  10000);
        QCOMPARE(held().value(QStringLiteral("5")).left(10), QStringLiteral("2026-03-23"));
        QVERIFY2(office.dialogs.shown.size() == 1, qPrintable(office.dialogs.texts().join(u'|')));
    }

    // A deadline entered over another connection to the base (another station) shows in the
    // open list within two seconds, without the user asking.
    void anotherStationsDeadlineShows() {
        Office office;
        WeekWindow* window = office.openWeek();
        QCOMPARE(grid(window)->model()->rowCount(), 4);
        const Database other = office.env.openBase();
        stored(other, 2, QStringLiteral("Contrarrazões de outra estação"), QDate(2026, 3, 5), 1);
        QVERIFY(QTest::qWaitFor([&] { return grid(window)->model()->rowCount() == 5; }, 2500));
        QVERIFY(gridRows(grid(window), {4}).contains(QStringLiteral("Contrarrazões de outra estação")));
        QVERIFY(office.dialogs.shown.isEmpty());
    }
};

VELMORA_WINDOW_TEST_MAIN(TestDeadlineLists)
#include "tst_deadlinelists.moc"
