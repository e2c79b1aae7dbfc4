// "Andamentos" of a record and of the whole register driven by their named controls, against an
// index of the test's own on 127.0.0.1 (datajud.ini names it), on a base file and (run as
// tst_movementswindow_servidor) on a server as a member of staff: a record's movements newest
// first with their instance, texts shown as text, what DataJud says of the case, "Completar
// registro" filling what is empty and asking before it changes what was typed; what moved since
// the last check, by lawyer, asked in the background with progress and "Cancelar", marked seen;
// a deadline launched from a movement; the day's check done once, by one station at a time.

#include "app/application.h"
#include "app/mainwindow.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "controls.h"
#include "data/connection.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlineswindow.h"
#include "history/historyreader.h"
#include "history/historywindow.h"
#include "movements/daychecklock.h"
#include "movements/movementsmodel.h"
#include "movements/movementsservice.h"
#include "movements/movementstore.h"
#include "movements/movementswindow.h"
#include "movements/newmovementswindow.h"
#include "publications/officelawyers.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "storage/nativequery.h"
#include "testdatajud.h"
#include "testenvironment.h"
#include "titles/profilefile.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace {

const QString kAnaCase = QStringLiteral("1001234-88.2023.8.26.0100");
const QString kAnaDigits = QStringLiteral("10012348820238260100");
const QString kBrunoCase = QStringLiteral("1002345-10.2023.8.26.0100");
const QString kBrunoDigits = QStringLiteral("10023451020238260100");
const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/datajud/");
constexpr int kWait = 20000;

QJsonObject hitWith(const QString& digits, const QList<QJsonObject>& movements) {
    return TestDatajud::hit(digits, QStringLiteral("TJSP"), QStringLiteral("G1"), movements, 1700000000000);
}

// The program as an office has it: Ana's and Bruno's records, each with a lawyer of the office,
// a record without a number, datajud.ini naming the test's index, the day's check off unless a
// test wants it.
struct Office {
    TestEnvironment env;
    TestDatajud index;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    explicit Office(bool automatic = false) {
        env.install();
        env.addRecords(
            {{{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", kAnaCase}, {"AGE_ADV", "Dra. Maria Souza"}},
             {{"AGE_NOME", "Bruno Costa"},
              {"AGE_PROC", kBrunoCase},
              {"AGE_ADV", "Dr. João Araújo"},
              {"AGE_VARA", "3ª Vara Cível"}},
             {{"AGE_NOME", "Carla Dias"}}});
        const Database db = env.openBase();
        OfficeLawyers::add(db, QStringLiteral("Maria Souza"), QStringLiteral("123456"), QStringLiteral("SP"));
        OfficeLawyers::add(db, QStringLiteral("João Araújo"), QStringLiteral("98765"), QStringLiteral("SP"));
        TextFile::writeLines(env.settingsFolder() + SettingsFiles::kDatajud,
                             {index.address(), TestDatajud::key(), QStringLiteral("0")});
        ProfileFile preferences(env.settingsFolder() + SettingsFiles::kAndamentos);
        preferences.writeString(QStringLiteral("DataJud"), QStringLiteral("consulta_diaria"),
                                automatic ? QStringLiteral("sim") : QStringLiteral("não"));
        index.setHits(QStringLiteral("tjsp"),
                      TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));
        start();
    }

    void start() {
        app = startProgram(env);
        dialogs.clear();
        for (MovementCheck* check : {app->movements()->check(), record()->check()})
            check->client().setWait([](int) { return 0; });
    }

    NewMovementsWindow* list() const { return app->andamentosNovos(); }
    MovementsWindow* record() const { return app->andamentos(); }
    QTableView* listGrid() const { return control<QTableView>(list(), "GridAndamentosNovos"); }
    QTableView* recordGrid() const { return control<QTableView>(record(), "GridAndamentos"); }

    void openList() {
        app->principal()->findChild<QAction*>(QStringLiteral("ActAndamentos"))->trigger();
        QVERIFY(list()->isVisible());
    }
    void checkAll() {
        QTest::mouseClick(control<QPushButton>(list(), "BtnBuscarAndamentos"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app->movements()->check()->busy(), kWait);
    }
    void openRecord(int page, qint64 code) {
        RegisterWindow* cadastro = openRegister(*app, page);
        app->dataModule()->ADOTable1->locate(QStringLiteral("Código"), QString::number(code));
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnAndamentos"), Qt::LeftButton);
        QVERIFY(record()->isVisible());
    }
    void update() {
        QTest::mouseClick(control<QPushButton>(record(), "BtnAtualizarAndamentos"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!record()->check()->busy(), kWait);
    }
    QString recordLabel() const { return control<QLabel>(record(), "LabelAndamentos")->text(); }
    // The movements of Ana's case G2 hit gets from the court.
    void courtAdds(const QList<QJsonObject>& movements) {
        QJsonArray hits = index.hits(QStringLiteral("tjsp"));
        hits.append(hitWith(kAnaDigits, movements));
        index.setHits(QStringLiteral("tjsp"), hits);
    }
};

} // namespace

class TestMovementsWindow : public QObject {
    Q_OBJECT

  private slots:
    // "Andamentos" on the register: the record's movements newest first, each with its
    // instance; what DataJud calls the case; "Atualizar" asks for it now.
    void aRecordsMovements() {
        Office office;
        office.openRecord(2, 1);
        QVERIFY(office.recordLabel().startsWith(
            QStringLiteral("Este processo ainda não foi consultado no DataJud.")));
        QVERIFY(office.recordLabel().contains(QStringLiteral("com alguns dias de atraso")));
        QCOMPARE(office.recordGrid()->model()->rowCount(), 0);

        office.update();
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'\n')));
        QTableView* grid = office.recordGrid();
        QCOMPARE(grid->model()->rowCount(), 10);
        const QStringList rows = gridRows(grid, {MovementsModel::When, MovementsModel::Name,
                                                 MovementsModel::Instance, MovementsModel::Hint});
        QCOMPARE(rows.first(), QStringLiteral("29/04/2024 09:56|Provimento em Parte|G2|Julgamento"));
        QCOMPARE(rows.last(), QStringLiteral("10/02/2023 11:06|Distribuição|G1|"));
        QCOMPARE(rows.count(QStringLiteral("20/04/2023 12:37|Decurso de Prazo|G1|")), 2);
        QVERIFY(rows.contains(QStringLiteral("05/03/2023 06:30|Expedida/certificada|G1|Intimação")));
        QVERIFY(
            gridRows(grid, {MovementsModel::Division}).contains(QStringLiteral("Cartório da 1ª Vara Cível")));
        QVERIFY(gridRows(grid, {MovementsModel::Complements})
                    .contains(QStringLiteral("tipo de documento: Certidão")));

        const QString label = office.recordLabel();
        QVERIFY2(label.startsWith(QStringLiteral("Consultado no DataJud em ")), qPrintable(label));
        QVERIFY(label.contains(QStringLiteral("Classe: Procedimento Comum Cível")));
        QVERIFY(label.contains(
            QStringLiteral("Assuntos: Indenização por Dano Moral; Cobrança indevida de ligações")));
        QVERIFY(label.contains(QStringLiteral("Órgão julgador: 1ª Vara Cível - Foro Central Cível")));
        QVERIFY(label.contains(QStringLiteral("Instâncias: G1, G2")));
        QCOMPARE(control<QLabel>(office.record(), "LabelAndamentos")->textFormat(), Qt::PlainText);

        // "Pesquisar em tudo" finds the record by a movement's name, and says where.
        RegisterWindow* cadastro = openRegister(*office.app, 1);
        control<QLineEdit>(cadastro, "EditPesquisaGeral")->setText(QStringLiteral("certificada"));
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnPesquisaGeral"), Qt::LeftButton);
        QTableView* results = control<QTableView>(cadastro, "GridResultados");
        QCOMPARE(gridRows(results, {0, 2}),
                 QStringList{QStringLiteral("Ana Paula Ferreira|Andamento: Expedida/certificada")});
    }

    // What a court sends is shown as text, never as markup.
    void textsAreShownAsText() {
        Office office;
        office.index.setHits(
            QStringLiteral("tjsp"),
            {hitWith(kAnaDigits, {TestDatajud::movement(85, QStringLiteral("<b>Petição</b> <img src=x>"),
                                                        QStringLiteral("2024-02-01T09:30:00Z"))})});
        office.openRecord(2, 1);
        office.update();
        QCOMPARE(gridRows(office.recordGrid(), {MovementsModel::Name}),
                 QStringList{QStringLiteral("<b>Petição</b> <img src=x>")});
    }

    // A movement the court sent malformed is set aside, and the record's window says which and
    // why beside the movements that came well.
    void saysWhatWasSetAside() {
        Office office;
        QJsonObject odd =
            TestDatajud::movement(85, QStringLiteral("Petição"), QStringLiteral("2024-02-01T09:30:00Z"));
        odd.insert(QStringLiteral("codigo"), QStringLiteral("oitenta"));
        office.index.setHits(
            QStringLiteral("tjsp"),
            {hitWith(kAnaDigits, {TestDatajud::movement(85, QStringLiteral("Juntada"),
                                                        QStringLiteral("2024-02-01T09:30:00Z")),
                                  odd})});
        office.openRecord(2, 1);
        office.update();
        QCOMPARE(gridRows(office.recordGrid(), {MovementsModel::Name}),
                 QStringList{QStringLiteral("Juntada")});
        QVERIFY2(office.recordLabel().contains(QStringLiteral(
                     "Postos de lado na última consulta, por virem malformados: 1 (página 1, "
                     "resultado 1, movimento 2: o campo \"codigo\" não é um número inteiro.).")),
                 qPrintable(office.recordLabel()));
    }

    // "Completar registro" fills an empty Vara and Tipo de Ação, and asks before it changes a
    // field the user typed; the record's history says what changed.
    void completesTheRecord() {
        Office office;
        office.openRecord(2, 1);
        office.update();
        QTest::mouseClick(control<QPushButton>(office.record(), "BtnCompletarRegistro"), Qt::LeftButton);
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'\n')));
        QCOMPARE(office.env.storedText(1, QStringLiteral("AGE_VARA")),
                 QStringLiteral("1ª Vara Cível - Foro Central Cível"));
        QCOMPARE(office.env.storedText(1, QStringLiteral("AGE_ACAO")),
                 QStringLiteral("Procedimento Comum Cível"));
        bool inHistory = false;
        for (const History::Event& event : History::ofRecord(office.env.openBase(), 1))
            inHistory = inHistory || (event.action == History::Action::Changed &&
                                      event.after.value(QStringLiteral("AGE_VARA")) ==
                                          QStringLiteral("1ª Vara Cível - Foro Central Cível"));
        QVERIFY(inHistory);

        // Bruno's Vara was typed: kept when the user says no, the empty Tipo de Ação filled.
        office.index.addHits(QStringLiteral("tjsp"), {hitWith(kBrunoDigits, {})});
        office.openRecord(2, 2);
        office.update();
        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::No);
        QTest::mouseClick(control<QPushButton>(office.record(), "BtnCompletarRegistro"), Qt::LeftButton);
        QCOMPARE(office.dialogs.shown.size(), 1);
        QCOMPARE(
            office.dialogs.shown.at(0).text,
            QStringLiteral("O campo Vara do registro tem «3ª Vara Cível». Trocar pelo que o DataJud informa, "
                           "«1ª Vara Cível»?"));
        QCOMPARE(office.env.storedText(2, QStringLiteral("AGE_VARA")), QStringLiteral("3ª Vara Cível"));
        QCOMPARE(office.env.storedText(2, QStringLiteral("AGE_ACAO")),
                 QStringLiteral("Procedimento Comum Cível"));
        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        QTest::mouseClick(control<QPushButton>(office.record(), "BtnCompletarRegistro"), Qt::LeftButton);
        QCOMPARE(office.env.storedText(2, QStringLiteral("AGE_VARA")), QStringLiteral("1ª Vara Cível"));
    }

    // "Andamentos": a check of every case in the background with its progress; the first keeps
    // each case's past, the next lists only what moved, by lawyer; seen ones leave the list.
    void whatMoved() {
        Office office;
        office.openList();
        office.checkAll();
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY2(office.dialogs.shown.at(0).text.contains(
                     QStringLiteral("1 registro(s) sem número de processo válido")),
                 qPrintable(office.dialogs.shown.at(0).text));
        QCOMPARE(office.listGrid()->model()->rowCount(), 0);

        office.courtAdds({TestDatajud::movement(12265, QStringLiteral("Expedida/certificada"),
                                                QStringLiteral("2025-03-18T13:00:00Z")),
                          TestDatajud::movement(11010, QStringLiteral("Mero expediente"),
                                                QStringLiteral("2025-03-17T13:00:00Z"))});
        office.index.addHits(
            QStringLiteral("tjsp"),
            {hitWith(kBrunoDigits, {TestDatajud::movement(219, QStringLiteral("Procedência"),
                                                          QStringLiteral("2025-03-10T13:00:00Z"))})});
        office.dialogs.clear();
        office.checkAll();
        // Bruno's case is asked for the first time: its past is not news.
        QCOMPARE(
            gridRows(office.listGrid(),
                     {MovementsModel::Record, MovementsModel::CaseNumber, MovementsModel::UnseenName,
                      MovementsModel::Court, MovementsModel::UnseenHint}),
            (QStringList{
                QStringLiteral("Ana Paula Ferreira|%1|Expedida/certificada|TJSP G1|Intimação").arg(kAnaCase),
                QStringLiteral("Ana Paula Ferreira|%1|Mero expediente|TJSP G1|Despacho").arg(kAnaCase)}));
        QCOMPARE(control<QLabel>(office.list(), "LabelContagemAndamentos")->text(),
                 QStringLiteral("2 andamento(s) novo(s)"));

        // By lawyer, as "Prazos da Semana" lists them.
        QComboBox* lawyer = control<QComboBox>(office.list(), "ComboAdvogado");
        QCOMPARE(lawyer->count(), 4);
        lawyer->setCurrentIndex(lawyer->findText(QStringLiteral("João Araújo")));
        QCOMPARE(office.listGrid()->model()->rowCount(), 0);
        lawyer->setCurrentIndex(lawyer->findText(QStringLiteral("Maria Souza")));
        QCOMPARE(office.listGrid()->model()->rowCount(), 2);

        // A double click opens the record's movements.
        const QModelIndex first = office.listGrid()->model()->index(0, 0);
        emit office.listGrid()->doubleClicked(first);
        QVERIFY(office.record()->isVisible());
        QCOMPARE(office.record()->record(), 1);

        // The chosen one marked seen; then, none chosen, all after asking.
        office.listGrid()->selectRow(1);
        QTest::mouseClick(control<QPushButton>(office.list(), "BtnMarcarLidos"), Qt::LeftButton);
        QCOMPARE(gridRows(office.listGrid(), {MovementsModel::UnseenName}),
                 QStringList{QStringLiteral("Expedida/certificada")});
        office.listGrid()->clearSelection();
        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        QTest::mouseClick(control<QPushButton>(office.list(), "BtnMarcarLidos"), Qt::LeftButton);
        QCOMPARE(office.dialogs.shown.size(), 1);
        QCOMPARE(office.listGrid()->model()->rowCount(), 0);
        QCOMPARE(MovementStore::unseenCount(office.env.openBase()), 0);

        // The record's history says which were seen, one line each.
        office.app->historico()->showFor(1, QStringLiteral("Ana Paula Ferreira"));
        const QStringList history =
            gridRows(control<QTableView>(office.app->historico(), "DBHistorico"), {3, 4, 6});
        QVERIFY2(
            history.contains(QStringLiteral("andamentos lidos|Andamento|17/03/2025 10:00 Mero expediente")),
            qPrintable(history.join(u'\n')));
        QVERIFY(history.contains(
            QStringLiteral("andamentos lidos|Andamento|18/03/2025 10:00 Expedida/certificada")));
    }

    // The check runs in the background, its progress shown, and stops at "Cancelar" keeping what
    // came.
    void cancelled() {
        Office office;
        office.openList();
        for (int i = 0; i < 3; ++i)
            office.index.queue({TestDatajud::Fault::Kind::Status, "503"});
        office.app->movements()->check()->client().setWait([](int) { return 60000; });
        QTest::mouseClick(control<QPushButton>(office.list(), "BtnBuscarAndamentos"), Qt::LeftButton);
        QVERIFY(office.app->movements()->check()->busy());
        QVERIFY(control<QProgressBar>(office.list(), "BarraAndamentos")->isVisible());
        QPushButton* cancel = control<QPushButton>(office.list(), "BtnCancelarAndamentos");
        QVERIFY(cancel->isVisible());
        QVERIFY(!control<QPushButton>(office.list(), "BtnBuscarAndamentos")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(
            !control<QLabel>(office.list(), "LabelBuscaAndamentosNovos")->text().isEmpty(), kWait);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->movements()->check()->busy(), kWait);
        QVERIFY(!cancel->isVisible());
        QVERIFY(office.dialogs.shown.isEmpty());
        QVERIFY(!MovementStore::lastDayChecked(office.env.openBase()).isValid());
    }

    // "Lançar prazo" from a movement: the record's deadlines on a new one, the movement's date as
    // an intimation and its name as the description, kept once the user confirms.
    void launchesADeadline() {
        Office office;
        office.openRecord(2, 1);
        office.update();
        const int row = gridRows(office.recordGrid(), {MovementsModel::Name})
                            .indexOf(QStringLiteral("Expedida/certificada"));
        QVERIFY(row >= 0);
        office.recordGrid()->selectRow(row);
        QTest::mouseClick(control<QPushButton>(office.record(), "BtnLancarPrazoAndamento"), Qt::LeftButton);
        QWidget* deadlines = office.app->prazos();
        QVERIFY(deadlines->isVisible());
        QCOMPARE(control<QLineEdit>(deadlines, "EditDescricao")->text(),
                 QStringLiteral("Expedida/certificada"));
        QCOMPARE(control<QLineEdit>(deadlines, "EditInicio")->text(), QStringLiteral("05/03/2023"));
        QCOMPARE(control<QComboBox>(deadlines, "ComboEvento")->currentData().toInt(),
                 static_cast<int>(Deadlines::Event::Notice));
        QCOMPARE(control<QComboBox>(deadlines, "ComboTribunal")->currentText(), QStringLiteral("TJSP"));
        QVERIFY(DeadlineStore(office.env.openBase(), Clock()).ofRecord(1).isEmpty()); // nothing kept yet

        control<QAbstractButton>(deadlines, "BtnGravarPrazo")->click();
        const QList<Deadline> kept = DeadlineStore(office.env.openBase(), Clock()).ofRecord(1);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().request.event, Deadlines::Event::Notice);
        QCOMPARE(kept.first().request.date, QDate(2023, 3, 5));
        QCOMPARE(kept.first().description, QStringLiteral("Expedida/certificada"));
        const qint64 movement = office.record()->model()->at(row).movement.id;
        QCOMPARE(MovementStore::movement(office.env.openBase(), movement)->deadline, kept.first().id);
    }

    // A movement's time is Brasília's whatever this computer's zone (these tests run under UTC
    // and Manaus's zone too): DataJud's 01:33 UTC of 5 December is 22:33 of the 4th, the day a
    // deadline launched from it counts from.
    void aMovementsDayIsBrasilias() {
        Office office;
        office.courtAdds({TestDatajud::movement(12265, QStringLiteral("Intimação eletrônica"),
                                                QStringLiteral("2025-12-05T01:33:34.000Z"))});
        office.openRecord(2, 1);
        office.update();
        const QStringList rows = gridRows(office.recordGrid(), {MovementsModel::When, MovementsModel::Name});
        const int row = rows.indexOf(QStringLiteral("04/12/2025 22:33|Intimação eletrônica"));
        QVERIFY2(row >= 0, qPrintable(rows.join(u'\n')));
        office.recordGrid()->selectRow(row);
        QTest::mouseClick(control<QPushButton>(office.record(), "BtnLancarPrazoAndamento"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(office.app->prazos(), "EditInicio")->text(),
                 QStringLiteral("04/12/2025"));
    }

    // The day's check, at start: the program's, run with "Andamentos" never opened, once a day
    // for the office, said on the status line and shown by the window opened afterwards; a
    // station finding another doing it leaves it alone.
    void theDaysCheck() {
        Office office(true);
        QVERIFY(office.app->movements()->startTimer()->isActive());
        office.app->movements()->startTimer()->stop();
        office.app->movements()->checkOfTheDay();
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->movements()->check()->busy(), kWait);
        QVERIFY(office.dialogs.shown.isEmpty());
        QVERIFY2(office.app->principal()->statusBar()->currentMessage().startsWith(
                     QStringLiteral("Consulta ao DataJud concluída")),
                 qPrintable(office.app->principal()->statusBar()->currentMessage()));
        QCOMPARE(MovementStore::lastDayChecked(office.env.openBase()), QDate::currentDate());
        const qsizetype asked = office.index.requests().size();
        QCOMPARE(asked, 2);
        QVERIFY(!office.list()->isVisible());
        office.openList();
        QCOMPARE(control<QLabel>(office.list(), "LabelBuscaAndamentosNovos")->text(),
                 office.app->principal()->statusBar()->currentMessage());
        QVERIFY(control<QCheckBox>(office.list(), "CheckAndamentosAutomatico")->isChecked());

        // Done today: the next start asks nothing.
        office.app->movements()->checkOfTheDay();
        QVERIFY(!office.app->movements()->check()->busy());
        QCOMPARE(office.index.requests().size(), asked);

        // Another station holds the office's lock: this one leaves the check to it.
        NativeQuery::exec(office.env.openBase(), QStringLiteral("UPDATE andamentos_dia SET fim = NULL"));
        const Database other = office.env.openBase();
        const std::unique_ptr<DayCheckLock> held = DayCheckLock::tryTake(other, office.env.databaseFolder());
        QVERIFY(held);
        office.app->movements()->checkOfTheDay();
        QVERIFY(!office.app->movements()->check()->busy());
        QCOMPARE(office.index.requests().size(), asked);
        QVERIFY2(office.app->principal()->statusBar()->currentMessage().contains(
                     QStringLiteral("consultando o DataJud agora")),
                 qPrintable(office.app->principal()->statusBar()->currentMessage()));
    }
};

VELMORA_WINDOW_TEST_MAIN(TestMovementsWindow)
#include "tst_movementswindow.moc"
