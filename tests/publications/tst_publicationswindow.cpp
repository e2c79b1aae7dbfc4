// "Advogados do Escritório" and "Publicações" driven by their named controls, against a gazette
// of the test's own on 127.0.0.1 (djen.ini names it), on a base file and (run as
// tst_publicationswindow_servidor) on a server as a member of staff: a fetch in the background
// with its progress and cancel, what comes set aside or stored with counts that match the lists,
// a failed lawyer said and asked again, a refusal of this computer said, the list filtered, the
// text shown as a reader sees it with its case number and lawyers highlighted, states kept over
// a restart, "Incluir registro" naming the parties, "Vincular" asking before a record of another
// case, "Descartar", "Lançar prazo" (a deadline asked for, a hearing written), the station's own
// fetch on the status line and never in a box, and a saved answer imported.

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
#include "files.h"
#include "publications/gazetteservice.h"
#include "publications/lawyerswindow.h"
#include "publications/officelawyers.h"
#include "publications/publicationsmodel.h"
#include "publications/publicationstore.h"
#include "publications/publicationswindow.h"
#include "publications/recordchooser.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "testenvironment.h"
#include "testgazette.h"
#include "titles/profilefile.h"
#include "windowsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTcpServer>

namespace {

using namespace PublicationStore;

const QString kAnaCase = QStringLiteral("1001234-56.2024.8.26.0100");
const QString kAnaDigits = QStringLiteral("10012345620248260100");
const QString kOtherDigits = QStringLiteral("10099995520248260114");
constexpr int kWait = 20000;

QDate daysAgo(int days) {
    return QDate::currentDate().addDays(-days);
}

QJsonObject lawyerEntry(const QString& name, const QString& number, const QString& state) {
    return {{QStringLiteral("advogado"), QJsonObject{{QStringLiteral("nome"), name},
                                                     {QStringLiteral("numero_oab"), number},
                                                     {QStringLiteral("uf_oab"), state}}}};
}

QJsonObject item(qint64 id, const QString& digits, const QString& text, int age = 2,
                 const QString& state = QStringLiteral("SP")) {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("hash"), QStringLiteral("hash-%1").arg(id)},
        {QStringLiteral("data_disponibilizacao"), daysAgo(age).toString(Qt::ISODate)},
        {QStringLiteral("siglaTribunal"), QStringLiteral("TJSP")},
        {QStringLiteral("tipoComunicacao"), QStringLiteral("Intimação")},
        {QStringLiteral("nomeOrgao"), QStringLiteral("2ª Vara Cível de Campinas")},
        {QStringLiteral("nomeClasse"), QStringLiteral("PROCEDIMENTO COMUM CÍVEL")},
        {QStringLiteral("texto"), text},
        {QStringLiteral("numero_processo"), digits},
        {QStringLiteral("destinatarios"),
         QJsonArray{QJsonObject{{QStringLiteral("nome"), QStringLiteral("JOSÉ RODRIGUES")},
                                {QStringLiteral("polo"), QStringLiteral("A")}},
                    QJsonObject{{QStringLiteral("nome"), QStringLiteral("BANCO HORIZONTE S/A")},
                                {QStringLiteral("polo"), QStringLiteral("P")}}}},
        {QStringLiteral("destinatarioadvogados"),
         QJsonArray{lawyerEntry(QStringLiteral("MARIA APARECIDA SOUZA"), QStringLiteral("123456"), state)}}};
}

// A court's plain text transcribing an e-mail that holds a tag.
const QString kQuotingText = QStringLiteral(
    "Manifeste-se a parte autora em 5 dias sobre o e-mail: segue o boleto <script>alert('pagamento')"
    "</script> atualizado.");

// Two of the office's (one matching Ana's record; one quoting a tag), and a stranger with
// Maria's number in another state.
QJsonArray usualItems() {
    return {item(101, kAnaDigits,
                 QStringLiteral(
                     "Processo %1. <b>Cite-se</b> o r&eacute;u. Adv.: MARIA\nAPARECIDA SOUZA (OAB 123456/SP)")
                     .arg(kAnaCase)),
            item(102, kOtherDigits, kQuotingText, 1),
            item(103, kAnaDigits, QStringLiteral("De outro estado."), 3, QStringLiteral("MG"))};
}

// The program as an office has it: Ana's record among others, Maria as the office's lawyer,
// djen.ini naming the test's gazette, and this station's own fetch off unless a test wants it.
struct Office {
    TestEnvironment env;
    TestGazette gazette;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;

    explicit Office(bool automatic = false) {
        env.install();
        env.addRecords({{{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", kAnaCase}},
                        {{"AGE_NOME", "José Rodrigues"}, {"AGE_PROC", "1008901-78.2026.8.26.0114"}},
                        {{"AGE_NOME", "Joaquim Mendes"}}});
        OfficeLawyers::add(env.openBase(), QStringLiteral("Maria Aparecida Souza"), QStringLiteral("123456"),
                           QStringLiteral("SP"));
        TextFile::writeText(env.settingsFolder() + SettingsFiles::kDjen, gazette.address().toString());
        ProfileFile preferences(env.settingsFolder() + SettingsFiles::kPublicacoes);
        preferences.writeString(QStringLiteral("DJEN"), QStringLiteral("busca_automatica"),
                                automatic ? QStringLiteral("sim") : QStringLiteral("não"));
        gazette.setFilter(TestGazette::Filter::NumberOnly);
        gazette.setItems(usualItems());
        start();
    }

    void start() {
        app = startProgram(env);
        dialogs.clear();
        // The waits before asking again are the policy's; here they are short.
        app->gazette()->client()->setWait([](int) { return 0; });
        app->gazette()->client()->setTimeout(2000);
    }

    PublicationsWindow* window() const { return app->publicacoes(); }
    QTableView* grid() const { return control<QTableView>(window(), "GridPublicacoes"); }
    QLabel* status() const { return control<QLabel>(window(), "LabelBusca"); }

    void open() {
        app->principal()->findChild<QAction*>(QStringLiteral("ActPublicacoes"))->trigger();
        QVERIFY(window()->isVisible());
    }
    void choose(const char* combo, const QString& text) {
        QComboBox* box = control<QComboBox>(window(), combo);
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
    }
    void fetch() {
        QTest::mouseClick(control<QPushButton>(window(), "BtnBuscarPublicacoes"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app->gazette()->client()->busy(), kWait);
    }
    // The grid's column for each line, top to bottom.
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            texts << grid()->model()->index(row, column).data().toString();
        return texts;
    }
    int rowOf(qint64 id) const { return static_cast<PublicationsModel*>(grid()->model())->rowOf(id); }
    void select(qint64 id) {
        const int row = rowOf(id);
        QVERIFY2(row >= 0, qPrintable(QString::number(id)));
        grid()->selectRow(row);
    }
    void click(const char* button) {
        QTest::mouseClick(control<QPushButton>(window(), button), Qt::LeftButton);
    }
    QString state(qint64 id) const {
        const std::optional<Detail> detail = read(env.openBase(), id);
        return detail ? detail->state : QString();
    }
    qint64 stored() const { return list(env.openBase(), {}).size(); }
    QDate fetchedThrough(const OabRegistration& oab) const {
        for (const OfficeLawyers::Stored& stored : OfficeLawyers::all(env.openBase()))
            if (stored.lawyer.oab == oab)
                return stored.fetchedThrough;
        return {};
    }
    QString statusLine() const {
        return app->principal()->findChild<QStatusBar*>(QStringLiteral("SBA_Principal"))->currentMessage();
    }
};

const OabRegistration kMaria = OabRegistration::from(QStringLiteral("123456"), QStringLiteral("SP"));

} // namespace

class TestPublicationsWindow : public QObject {
    Q_OBJECT

  private slots:
    void lawyersWindow() {
        Office office;
        office.app->principal()->findChild<QAction*>(QStringLiteral("ActAdvogados"))->trigger();
        LawyersWindow* window = office.app->advogados();
        QVERIFY(window->isVisible());
        auto* grid = control<QTableWidget>(window, "GridAdvogados");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(control<QComboBox>(window, "ComboUFOAB")->currentText(), QStringLiteral("SP"));

        control<QLineEdit>(window, "EditNomeAdvogado")->setText(QStringLiteral("João Batista Araújo"));
        control<QLineEdit>(window, "EditOAB")->setText(QStringLiteral("98.765"));
        control<QComboBox>(window, "ComboUFOAB")->setCurrentText(QStringLiteral("RJ"));
        QTest::mouseClick(control<QPushButton>(window, "BtnIncluirAdvogado"), Qt::LeftButton);
        QVERIFY(office.dialogs.shown.isEmpty());
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("98765/RJ"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("ainda não buscadas"));
        QVERIFY(control<QLineEdit>(window, "EditNomeAdvogado")->text().isEmpty());

        control<QLineEdit>(window, "EditNomeAdvogado")->setText(QStringLiteral("Outro"));
        control<QLineEdit>(window, "EditOAB")->setText(QStringLiteral("098765"));
        control<QComboBox>(window, "ComboUFOAB")->setCurrentText(QStringLiteral("RJ"));
        QTest::mouseClick(control<QPushButton>(window, "BtnIncluirAdvogado"), Qt::LeftButton);
        QCOMPARE(
            office.dialogs.texts(),
            QStringList{"A inscrição OAB 98765/RJ já está cadastrada entre os advogados do escritório."});
        QCOMPARE(grid->rowCount(), 2);

        // The publications' lawyer filter follows.
        office.open();
        QCOMPARE(control<QComboBox>(office.window(), "ComboAdvogado")->count(), 3);
        grid->selectRow(0);
        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::Ok);
        QTest::mouseClick(control<QPushButton>(window, "BtnExcluirAdvogado"), Qt::LeftButton);
        QVERIFY(office.dialogs.texts().first().startsWith(
            QStringLiteral("Excluir João Batista Araújo (OAB 98765/RJ)")));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(OfficeLawyers::lawyers(office.env.openBase()).size(), 1);
        QCOMPARE(control<QComboBox>(office.window(), "ComboAdvogado")->count(), 2);
    }

    // "Buscar agora": in the background, page after page (the gazette answers one item a page,
    // repeating some), the stranger set aside, each publication once, matched to its record.
    void fetchesInTheBackground() {
        Office office;
        office.gazette.setPageSize(1);
        office.open();
        QCOMPARE(control<QDateEdit>(office.window(), "EditDe")->date(),
                 daysAgo(OfficeLawyers::kFirstFetchDays));
        QCOMPARE(control<QDateEdit>(office.window(), "EditAte")->date(), QDate::currentDate());
        QSignalSpy progress(office.app->gazette()->client(), &GazetteClient::progress);
        office.click("BtnBuscarPublicacoes");
        // The window goes on: the fetch runs while the event loop turns.
        QVERIFY(office.app->gazette()->client()->busy());
        QVERIFY(!control<QPushButton>(office.window(), "BtnBuscarPublicacoes")->isEnabled());
        QVERIFY(control<QPushButton>(office.window(), "BtnCancelarBusca")->isVisibleTo(office.window()));
        QVERIFY(control<QProgressBar>(office.window(), "BarraBusca")->isVisibleTo(office.window()));
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->gazette()->client()->busy(), kWait);
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
        QVERIFY(progress.size() >= 3);
        QVERIFY(!control<QProgressBar>(office.window(), "BarraBusca")->isVisibleTo(office.window()));
        QVERIFY2(office.status()->text().endsWith(QStringLiteral(
                     ": 3 publicação(ões) recebida(s): 2 nova(s), 1 em \"Outros advogados\" (1 só "
                     "de advogados de fora do escritório).")),
                 qPrintable(office.status()->text()));
        QCOMPARE(office.column(PublicationsModel::CaseNumber),
                 (QStringList{QStringLiteral("1009999-55.2024.8.26.0114"), kAnaCase}));
        QCOMPARE(office.column(PublicationsModel::Record),
                 (QStringList{QStringLiteral("Não encontrado"), QStringLiteral("1 – Ana Paula Ferreira")}));
        QCOMPARE(
            office.column(PublicationsModel::Lawyer),
            (QStringList{QStringLiteral("Maria Aparecida Souza"), QStringLiteral("Maria Aparecida Souza")}));
        QCOMPARE(office.column(PublicationsModel::State), (QStringList{States::kNew, States::kNew}));
        QCOMPARE(control<QLabel>(office.window(), "LabelContagem")->text(),
                 QStringLiteral("2 publicação(ões)"));

        // Fetched through yesterday: the next fetch asks from today; the same items again are
        // not stored twice.
        office.open();
        QCOMPARE(control<QDateEdit>(office.window(), "EditDe")->date(), QDate::currentDate());
        control<QDateEdit>(office.window(), "EditDe")->setDate(daysAgo(10));
        office.fetch();
        QVERIFY2(office.status()->text().endsWith(
                     QStringLiteral(": 3 publicação(ões) recebida(s): 0 nova(s), 3 já guardada(s).")),
                 qPrintable(office.status()->text()));
        QCOMPARE(office.stored(), 3);
    }

    // The text as a reader sees it: markup read, never rendered, a plain text quoting a tag as
    // it stands; the case number and the lawyer marked. Read, a publication is "Lida".
    void showsTheTextAsAReaderSeesIt() {
        Office office;
        office.open();
        office.fetch();
        office.select(101);
        auto* text = control<QPlainTextEdit>(office.window(), "TextPublicacao");
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->toPlainText(),
                 QStringLiteral("Processo %1. Cite-se o réu. Adv.: MARIA\nAPARECIDA SOUZA (OAB 123456/SP)")
                     .arg(kAnaCase));
        QStringList marked;
        for (const QTextEdit::ExtraSelection& mark : text->extraSelections())
            marked << mark.cursor.selectedText();
        QCOMPARE(marked, (QStringList{kAnaCase, QStringLiteral("MARIA\u2029APARECIDA SOUZA")}));
        const QString details = control<QLabel>(office.window(), "LabelDetalhes")->text();
        QVERIFY2(
            details.contains(QStringLiteral("Partes: JOSÉ RODRIGUES (polo ativo); BANCO HORIZONTE S/A (polo "
                                            "passivo)")),
            qPrintable(details));
        QCOMPARE(control<QLabel>(office.window(), "LabelDetalhes")->textFormat(), Qt::PlainText);
        QCOMPARE(office.state(101), States::kRead);
        QCOMPARE(office.column(PublicationsModel::State).at(office.rowOf(101)), States::kRead);
        // A plain text that quotes a tag is shown as it stands, the quoted words with it.
        office.select(102);
        QCOMPARE(text->toPlainText(), kQuotingText);

        // Set aside, with the reason said.
        office.choose("ComboSituacao", QStringLiteral("Outros advogados"));
        office.select(103);
        QVERIFY(
            control<QLabel>(office.window(), "LabelDetalhes")
                ->text()
                .contains(QStringLiteral("Em \"Outros advogados\": nomeia só advogados de fora do escritório "
                                         "(123456/MG).")));
    }

    // A court's HTML document as the gazette sends it: shown as text, its case number marked,
    // and "Lançar prazo" suggesting from what it says.
    void showsACourtsHtmlDocument() {
        Office office;
        office.env.addRecords(
            {{{"AGE_NOME", "Ana Paula Ferreira"}, {"AGE_PROC", "0281933-12.2025.3.00.0000"}}});
        QJsonArray items =
            TestGazette::itemsIn(QStringLiteral(VELMORA_FIXTURES "/publications/tribunais.json"));
        for (qsizetype at = 0; at < items.size(); ++at) {
            QJsonObject item = items.at(at).toObject();
            item[QStringLiteral("data_disponibilizacao")] = daysAgo(2).toString(Qt::ISODate);
            items[at] = item;
        }
        office.gazette.setItems(items);
        office.open();
        office.fetch();
        office.select(731200001);
        auto* text = control<QPlainTextEdit>(office.window(), "TextPublicacao");
        QVERIFY(text->toPlainText().startsWith(
            QStringLiteral("SUPERIOR TRIBUNAL DE JUSTIÇA\n\nAGRAVO EM RECURSO")));
        QVERIFY(text->toPlainText().contains(
            QStringLiteral("Intime-se a parte agravada para apresentar contrarrazões ao recurso especial.")));
        QVERIFY(!text->toPlainText().contains(u'<'));
        QStringList marked;
        for (const QTextEdit::ExtraSelection& mark : text->extraSelections())
            marked << mark.cursor.selectedText();
        QCOMPARE(marked, (QStringList{"MARIA APARECIDA SOUZA", "0281933-12.2025.3.00.0000"}));
        office.click("BtnLancarPrazo");
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
        QCOMPARE(control<QLineEdit>(office.app->prazos(), "EditDescricao")->text(),
                 QStringLiteral("Contrarrazões"));
        QCOMPARE(control<QLineEdit>(office.app->prazos(), "EditDias")->text(), QStringLiteral("15"));
        QCOMPARE(control<QComboBox>(office.app->prazos(), "ComboTribunal")->currentText(),
                 QStringLiteral("STJ"));
    }

    // A failure that passes is asked again and the fetch completes; one that does not ends its
    // lawyer's fetch: what came is kept, the lawyer named, and the period asked again next time.
    void aPageThatFails_data() {
        QTest::addColumn<TestGazette::Fault>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("server error")
            << TestGazette::Fault{TestGazette::Fault::Kind::ServerError} << QString();
        QTest::newRow("truncated") << TestGazette::Fault{TestGazette::Fault::Kind::Truncated} << QString();
        QTest::newRow("not the list")
            << TestGazette::Fault{TestGazette::Fault::Kind::Answer, "<html>aviso</html>"}
            << "Maria Aparecida Souza (123456/SP): O DJEN respondeu com algo que não é a lista de "
               "comunicações "
               "esperada.";
        QTest::newRow("refused data")
            << TestGazette::Fault{TestGazette::Fault::Kind::Unprocessable}
            << "Maria Aparecida Souza (123456/SP): O DJEN recusou os dados da busca "
               "(número da OAB, estado ou período).";
    }
    void aPageThatFails() {
        QFETCH(TestGazette::Fault, fault);
        QFETCH(QString, said);
        Office office;
        office.gazette.setPageSize(1);
        office.open();
        office.gazette.queue({TestGazette::Fault::Kind::Normal});
        office.gazette.queue(fault);
        office.fetch();
        if (said.isEmpty()) {
            QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
            QCOMPARE(office.stored(), 3);
            QVERIFY(office.fetchedThrough(kMaria).isValid());
            return;
        }
        QCOMPARE(office.dialogs.shown.size(), 1);
        const QStringList lines = office.dialogs.texts().first().split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("A busca não terminou para Maria Aparecida Souza (123456/SP); o "
                                             "período será buscado de novo na próxima busca."));
        QCOMPARE(lines.at(1), said);
        QVERIFY(lines.at(2).startsWith(QStringLiteral("OAB 123456/SP, página 2: ")));
        QVERIFY(office.status()->text().endsWith(lines.at(0)));
        QCOMPARE(office.stored(), 1);
        QVERIFY(!office.fetchedThrough(kMaria).isValid());

        office.dialogs.clear();
        office.fetch();
        QVERIFY(office.dialogs.shown.isEmpty());
        QCOMPARE(office.stored(), 3);
        QVERIFY(office.fetchedThrough(kMaria).isValid());
    }

    // A lawyer whose page never comes (a 504 after every retry) fails alone: the other lawyer's
    // publications are stored and their period done, the failed one's asked again.
    void aLawyerWhosePageNeverComes() {
        Office office;
        const OabRegistration joao = OabRegistration::from(QStringLiteral("98765"), QStringLiteral("RJ"));
        OfficeLawyers::add(office.env.openBase(), QStringLiteral("João Batista Araújo"),
                           QStringLiteral("98765"), QStringLiteral("RJ"));
        QJsonArray items = usualItems();
        QJsonObject joaos = item(104, kOtherDigits, QStringLiteral("Vista ao autor."), 1);
        joaos[QStringLiteral("destinatarioadvogados")] = QJsonArray{lawyerEntry(
            QStringLiteral("JOÃO BATISTA ARAÚJO"), QStringLiteral("RJ098765"), QStringLiteral("RJ"))};
        items.append(joaos);
        office.gazette.setItems(items);
        office.gazette.setFilter(TestGazette::Filter::Exact);
        office.open();
        // João comes first, by name: his page never comes.
        for (int i = 0; i <= GazetteClient::kMaxWaits; ++i)
            office.gazette.queue({TestGazette::Fault::Kind::Status, "504"});
        office.fetch();
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY(office.dialogs.texts().first().startsWith(QStringLiteral(
            "A busca não terminou para João Batista Araújo (98765/RJ); o período será buscado de novo "
            "na próxima busca.\nJoão Batista Araújo (98765/RJ): O DJEN está com falhas")));
        QCOMPARE(office.stored(), 2);
        QVERIFY(!office.fetchedThrough(joao).isValid());
        QVERIFY(office.fetchedThrough(kMaria).isValid());
        QVERIFY(office.status()->text().contains(
            QStringLiteral("A busca não terminou para João Batista Araújo")));

        // The next fetch asks João's period again, from its first day.
        office.dialogs.clear();
        office.open();
        QCOMPARE(control<QDateEdit>(office.window(), "EditDe")->date(),
                 daysAgo(OfficeLawyers::kFirstFetchDays));
        office.fetch();
        QVERIFY(office.dialogs.shown.isEmpty());
        QCOMPARE(office.stored(), 3);
        QVERIFY(office.fetchedThrough(joao).isValid());
    }

    // The gazette refusing this computer: said as such, in one sentence, nothing stored.
    void aRefusalOfThisComputer() {
        Office office;
        office.open();
        office.gazette.queue({TestGazette::Fault::Kind::Status, "403"});
        office.fetch();
        QCOMPARE(office.dialogs.shown.size(), 1);
        QCOMPARE(office.dialogs.texts().first().section(u'\n', 0, 0),
                 QStringLiteral(
                     "O DJEN recusou o acesso deste computador (o serviço aceita só conexões do Brasil; "
                     "confira o provedor ou o firewall)"));
        QCOMPARE(office.dialogs.shown.first().icon, Dialogs::Icon::Error);
        QCOMPARE(office.stored(), 0);
        QCOMPARE(office.gazette.requests().size(), 1);
    }

    void cancelledFetchStoresNothing() {
        Office office;
        office.open();
        office.gazette.queue({TestGazette::Fault::Kind::Silent});
        office.click("BtnBuscarPublicacoes");
        QTRY_COMPARE_WITH_TIMEOUT(office.gazette.requests().size(), 1, kWait);
        office.click("BtnCancelarBusca");
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->gazette()->client()->busy(), kWait);
        QCOMPARE(office.status()->text(), QStringLiteral("Busca cancelada; nada foi guardado."));
        QVERIFY(office.dialogs.shown.isEmpty());
        QCOMPARE(office.stored(), 0);
        QVERIFY(control<QPushButton>(office.window(), "BtnBuscarPublicacoes")->isEnabled());
    }

    // What the office made of its publications is there after the program starts again.
    void statesAreKeptOverARestart() {
        Office office;
        office.open();
        office.fetch();
        office.select(102);
        office.click("BtnDescartar");
        office.select(101);
        QCOMPARE(office.column(PublicationsModel::State), QStringList{States::kRead});
        office.app.reset();
        office.start();
        office.open();
        office.choose("ComboSituacao", QStringLiteral("Todas"));
        QCOMPARE(office.column(PublicationsModel::State),
                 (QStringList{States::kDiscarded, States::kRead, States::kOtherLawyer}));
        office.choose("ComboSituacao", States::kDiscarded);
        QCOMPARE(office.column(PublicationsModel::CaseNumber), QStringList{"1009999-55.2024.8.26.0114"});
        // Restored from the discarded.
        office.select(102);
        QCOMPARE(control<QPushButton>(office.window(), "BtnDescartar")->text(), QStringLiteral("Restaurar"));
        office.click("BtnDescartar");
        QCOMPARE(office.state(102), States::kRead);
        QCOMPARE(office.grid()->model()->rowCount(), 0);
        // Another lawyer's, taken as the office's.
        office.choose("ComboSituacao", QStringLiteral("Outros advogados"));
        office.select(103);
        QCOMPARE(control<QPushButton>(office.window(), "BtnDescartar")->text(), QStringLiteral("Restaurar"));
        office.click("BtnDescartar");
        QCOMPARE(office.state(103), States::kRead);
    }

    // Another lawyer of the office with Maria's number in another state: each gets their own,
    // and the list shows either's.
    void filtersByLawyer() {
        Office office;
        OfficeLawyers::add(office.env.openBase(), QStringLiteral("Beatriz Lima"), QStringLiteral("123456"),
                           QStringLiteral("MG"));
        office.open();
        office.fetch();
        QCOMPARE(office.column(PublicationsModel::Lawyer),
                 (QStringList{"Maria Aparecida Souza", "Maria Aparecida Souza", "Beatriz Lima"}));
        office.choose("ComboAdvogado", QStringLiteral("Beatriz Lima (123456/MG)"));
        QCOMPARE(office.column(PublicationsModel::Available),
                 QStringList{daysAgo(3).toString(QStringLiteral("dd/MM/yyyy"))});
        office.choose("ComboAdvogado", QStringLiteral("Maria Aparecida Souza (123456/SP)"));
        QCOMPARE(office.grid()->model()->rowCount(), 2);
        office.select(101);
        office.choose("ComboSituacao", States::kNew);
        QCOMPARE(office.column(PublicationsModel::CaseNumber), QStringList{"1009999-55.2024.8.26.0114"});
        office.choose("ComboSituacao", States::kRead);
        QCOMPARE(office.column(PublicationsModel::CaseNumber), QStringList{kAnaCase});
    }

    // A publication without a record: a new one made from it, or one chosen.
    void includesOrLinksARecord() {
        Office office;
        office.open();
        office.fetch();
        office.select(102);
        QVERIFY(control<QPushButton>(office.window(), "BtnIncluirRegistro")->isEnabled());
        QVERIFY(!control<QPushButton>(office.window(), "BtnLancarPrazo")->isEnabled());
        QSignalSpy added(office.window(), &PublicationsWindow::recordAdded);
        office.dialogs.setNextAnswer(Dialogs::Button::No); // the client is the defendant
        office.click("BtnIncluirRegistro");
        QCOMPARE(office.dialogs.shown.size(), 2);
        QVERIFY(office.dialogs.texts().at(0).startsWith(QStringLiteral("Qual das partes é o cliente")));
        // The buttons name the parties.
        const QMap<Dialogs::Button, QString> labels = office.dialogs.shown.at(0).labels;
        QCOMPARE(labels.value(Dialogs::Button::Yes), QStringLiteral("JOSÉ RODRIGUES (polo ativo)"));
        QCOMPARE(labels.value(Dialogs::Button::No), QStringLiteral("BANCO HORIZONTE S/A (polo passivo)"));
        QCOMPARE(
            office.dialogs.texts().at(1),
            QStringLiteral("O registro nº 4 foi incluído no cadastro com o número do processo, a vara e as "
                           "partes da publicação."));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toLongLong(), 4);
        QCOMPARE(office.env.storedText(4, QStringLiteral("AGE_NOME")), QStringLiteral("BANCO HORIZONTE S/A"));
        QCOMPARE(office.env.storedText(4, QStringLiteral("AGE_PCONT")), QStringLiteral("JOSÉ RODRIGUES"));
        QCOMPARE(office.env.storedText(4, QStringLiteral("AGE_PROC")),
                 QStringLiteral("1009999-55.2024.8.26.0114"));
        QCOMPARE(office.env.storedText(4, QStringLiteral("AGE_VARA")),
                 QStringLiteral("2ª Vara Cível de Campinas"));
        QCOMPARE(office.column(PublicationsModel::Record).at(office.rowOf(102)),
                 QStringLiteral("4 – BANCO HORIZONTE S/A"));
        QVERIFY(!control<QPushButton>(office.window(), "BtnIncluirRegistro")->isEnabled());
        QVERIFY(control<QPushButton>(office.window(), "BtnLancarPrazo")->isEnabled());
        // The register shows it.
        QTRY_COMPARE(office.app->dataModule()->ADOTable1->recordCount(), 4);

        // Linked instead to another record, chosen by the client's name.
        office.dialogs.clear();
        office.click("BtnVincular");
        RecordChooser* chooser = office.window()->chooser();
        QVERIFY(chooser->isVisible());
        QCOMPARE(control<QLineEdit>(chooser, "EditProcurarRegistro")->text(),
                 QStringLiteral("1009999-55.2024.8.26.0114"));
        auto* found = control<QTableWidget>(chooser, "GridRegistros");
        QCOMPARE(found->rowCount(), 1);
        control<QLineEdit>(chooser, "EditProcurarRegistro")->setText(QStringLiteral("jo"));
        chooser->search();
        QCOMPARE(found->rowCount(), 2);
        QCOMPARE(found->item(0, 1)->text(), QStringLiteral("Joaquim Mendes"));
        found->selectRow(1);
        // José's record is of another case: asked first, and "Não" links nothing.
        QTest::mouseClick(control<QPushButton>(chooser, "BtnConfirmarVinculo"), Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(
            office.dialogs.texts(),
            QStringList{"O processo do registro nº 2 (José Rodrigues) é 1008901-78.2026.8.26.0114, não o da "
                        "publicação (1009999-55.2024.8.26.0114). Vincular a publicação a este registro assim "
                        "mesmo?"});
        QCOMPARE(office.dialogs.shown.first().defaultButton, Dialogs::Button::No);
        QCOMPARE(read(office.env.openBase(), 102)->linkedRecord, 4);
        office.dialogs.clear();
        office.click("BtnVincular");
        control<QLineEdit>(chooser, "EditProcurarRegistro")->setText(QStringLiteral("jo"));
        chooser->search();
        found->selectRow(1);
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        QTest::mouseClick(control<QPushButton>(chooser, "BtnConfirmarVinculo"), Qt::LeftButton);
        QCOMPARE(office.column(PublicationsModel::Record).at(office.rowOf(102)),
                 QStringLiteral("2 – José Rodrigues"));
        QCOMPARE(read(office.env.openBase(), 102)->linkedRecord, 2);
        // Joaquim's record has no case number: linked without a question.
        office.dialogs.clear();
        office.click("BtnVincular");
        control<QLineEdit>(chooser, "EditProcurarRegistro")->setText(QStringLiteral("joa"));
        chooser->search();
        found->selectRow(0);
        QTest::mouseClick(control<QPushButton>(chooser, "BtnConfirmarVinculo"), Qt::LeftButton);
        QVERIFY(office.dialogs.shown.isEmpty());
        QCOMPARE(read(office.env.openBase(), 102)->linkedRecord, 3);
    }

    // "Lançar prazo": the record's deadlines window on a new deadline counted from the
    // availability date; once the user keeps it there, the publication keeps its number.
    void launchesADeadline() {
        Office office;
        office.open();
        office.fetch();
        office.select(101);
        office.click("BtnLancarPrazo");
        QVERIFY(office.dialogs.shown.isEmpty());
        QWidget* deadlines = office.app->prazos();
        QVERIFY(deadlines->isVisible());
        QCOMPARE(control<QLineEdit>(deadlines, "EditDescricao")->text(), QStringLiteral("Contestação"));
        QCOMPARE(control<QLineEdit>(deadlines, "EditDias")->text(), QStringLiteral("15"));
        QCOMPARE(control<QLineEdit>(deadlines, "EditInicio")->text(),
                 daysAgo(2).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(control<QComboBox>(deadlines, "ComboEvento")->currentData().toInt(),
                 static_cast<int>(Deadlines::Event::GazetteAvailability));
        QCOMPARE(control<QComboBox>(deadlines, "ComboTribunal")->currentText(), QStringLiteral("TJSP"));
        QCOMPARE(office.state(101), States::kRead); // nothing kept yet

        control<QAbstractButton>(deadlines, "BtnGravarPrazo")->click();
        const QList<Deadline> kept = DeadlineStore(office.env.openBase(), Clock()).ofRecord(1);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().request.event, Deadlines::Event::GazetteAvailability);
        QCOMPARE(kept.first().request.date, daysAgo(2));
        QCOMPARE(office.state(101), States::kDeadline);
        QCOMPARE(read(office.env.openBase(), 101)->deadline, kept.first().id);
        office.choose("ComboSituacao", States::kDeadline);
        QCOMPARE(office.column(PublicationsModel::Record), QStringList{"1 – Ana Paula Ferreira"});
    }

    // A hearing notice fills the record's hearing, after asking.
    void writesAHearing() {
        Office office;
        office.gazette.setItems(
            {item(201, kAnaDigits,
                  QStringLiteral("Designo audiência de conciliação para o dia %1, às 14h30.")
                      .arg(QDate::currentDate().addDays(40).toString(QStringLiteral("dd/MM/yyyy"))))});
        office.open();
        office.fetch();
        office.select(201);
        QSignalSpy changed(office.window(), &PublicationsWindow::recordChanged);
        office.dialogs.setNextAnswer(Dialogs::Button::No);
        office.click("BtnLancarPrazo");
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY2(office.dialogs.texts().first().contains(
                     QStringLiteral(": gravar no registro nº 1 (Ana Paula Ferreira)?")),
                 qPrintable(office.dialogs.texts().first()));
        QVERIFY(office.env.storedText(1, QStringLiteral("AGE_DTAAUDIENCIA")).isEmpty());

        office.dialogs.clear();
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        office.click("BtnLancarPrazo");
        QCOMPARE(office.dialogs.texts().last(), QStringLiteral("A audiência foi gravada no registro nº 1."));
        QCOMPARE(office.env.storedText(1, QStringLiteral("AGE_DTAAUDIENCIA")),
                 QDate::currentDate().addDays(40).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(office.env.storedText(1, QStringLiteral("AGE_HORAAUDIENCIA")), QStringLiteral("14:30"));
        QCOMPARE(changed.size(), 1);
    }

    // The station's own fetch says what came on the main window's status line and in the
    // window, never in a box: new publications, and a failure each time it fails.
    void automaticFetchSpeaksOnTheStatusLine() {
        Office office(true);
        PublicationsWindow* window = office.window();
        GazetteService* gazette = office.app->gazette();
        QVERIFY(gazette->automaticTimer()->isActive());
        QCOMPARE(gazette->automaticTimer()->interval(), GazetteService::kAutomaticHours * 3600 * 1000);
        // The fetch at start, a little after the program opened.
        QVERIFY(gazette->startTimer()->isActive());
        QCOMPARE(gazette->startTimer()->interval(), GazetteService::kStartDelay);
        gazette->startTimer()->setInterval(0);
        QTRY_VERIFY_WITH_TIMEOUT(!gazette->startTimer()->isActive() && !gazette->busy(), kWait);
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
        QCOMPARE(office.statusLine(),
                 QStringLiteral("Chegaram 2 publicação(ões) nova(s) do DJEN para os advogados "
                                "do escritório; veja em Acessar > Publicações."));
        gazette->fetchAutomatically();
        QTRY_VERIFY_WITH_TIMEOUT(!gazette->busy(), kWait);
        QVERIFY(office.statusLine().isEmpty());

        for (int attempt = 0; attempt < 2; ++attempt) {
            office.gazette.queue({TestGazette::Fault::Kind::Status, "403"});
            gazette->fetchAutomatically();
            QTRY_VERIFY_WITH_TIMEOUT(!gazette->busy(), kWait);
            QCOMPARE(office.statusLine(),
                     QStringLiteral(
                         "Busca automática no DJEN: O DJEN recusou o acesso deste computador (o serviço "
                         "aceita só conexões do Brasil; confira o provedor ou o firewall)"));
            QCOMPARE(office.status()->text(), office.statusLine());
        }
        QVERIFY(office.dialogs.shown.isEmpty());

        // Switched off on this station: kept, and the timer stops.
        office.open();
        control<QCheckBox>(window, "CheckBuscaAutomatica")->setChecked(false);
        QVERIFY(!gazette->automaticTimer()->isActive());
        QCOMPARE(ProfileFile(office.env.settingsFolder() + SettingsFiles::kPublicacoes)
                     .readString(QStringLiteral("DJEN"), QStringLiteral("busca_automatica")),
                 QStringLiteral("não"));
    }

    // The station's own fetch is the program's: it runs and stores what came with "Publicações"
    // never opened, and the window, opened afterwards, lists what came and says what the fetch
    // did.
    void theFetchRunsWithTheWindowNeverOpened() {
        Office office(true);
        GazetteService* gazette = office.app->gazette();
        gazette->startTimer()->setInterval(0);
        QTRY_VERIFY_WITH_TIMEOUT(!gazette->startTimer()->isActive() && !gazette->busy(), kWait);
        QVERIFY(!office.window()->isVisible());
        QCOMPARE(office.stored(), 3);
        office.open();
        QCOMPARE(office.grid()->model()->rowCount(), 2);
        QCOMPARE(office.status()->text(),
                 QStringLiteral("Chegaram 2 publicação(ões) nova(s) do DJEN para os advogados "
                                "do escritório; veja em Acessar > Publicações."));
        QVERIFY(control<QCheckBox>(office.window(), "CheckBuscaAutomatica")->isChecked());
    }

    // An offline station's fetch at start fails while the user types a deadline in "Prazos":
    // no box comes over it, the typing goes on, and the status line says why.
    void automaticFetchFailingWhileTyping() {
        Office office(true);
        // A port of 127.0.0.1 no one listens at any more.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QUrl gone(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
        probe.close();
        TextFile::writeText(office.env.settingsFolder() + SettingsFiles::kDjen, gone.toString());
        RegisterWindow* cadastro = openRegister(*office.app, 0);
        QTest::mouseClick(control<QPushButton>(cadastro, "BtnPrazos"), Qt::LeftButton);
        auto* description = control<QLineEdit>(office.app->prazos(), "EditDescricao");
        QVERIFY(office.app->prazos()->isVisible());
        typeText(description, QStringLiteral("Contes"));
        office.app->gazette()->startTimer()->setInterval(0);
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->gazette()->startTimer()->isActive(), kWait);
        typeText(description, QStringLiteral("ta"));
        QTRY_VERIFY_WITH_TIMEOUT(!office.app->gazette()->client()->busy(), kWait);
        typeText(description, QStringLiteral("ção"));
        QCOMPARE(description->text(), QStringLiteral("Contestação"));
        QVERIFY2(office.dialogs.shown.isEmpty(), qPrintable(office.dialogs.texts().join(u'|')));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(office.statusLine().startsWith(
                     QStringLiteral("Busca automática no DJEN: O DJEN não pôde ser alcançado em %1")
                         .arg(gone.toDisplayString())),
                 qPrintable(office.statusLine()));
    }

    // "Importar arquivo": an answer saved by a browser, each publication stored once, and the
    // message's numbers those the lists show: the cancelled and the set aside ones apart.
    void importsASavedAnswer() {
        Office office;
        office.open();
        const QString path = office.env.root() + QStringLiteral("comunicacao.json");
        QJsonArray items = usualItems();
        QJsonObject cancelled = item(104, kOtherDigits, QStringLiteral("Publicada por engano."), 1);
        cancelled[QStringLiteral("ativo")] = false;
        items.append(cancelled);
        writeFile(path, QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                                  {QStringLiteral("count"), 4},
                                                  {QStringLiteral("items"), items}})
                            .toJson());
        office.dialogs.setNextFile(path);
        office.click("BtnImportarJSON");
        QCOMPARE(
            office.dialogs.texts(),
            QStringList{"Arquivo comunicacao.json: 4 publicação(ões) recebida(s): 2 nova(s), 1 cancelada(s) "
                        "pelo tribunal, 1 em \"Outros advogados\" (1 só de advogados de fora do "
                        "escritório)."});
        QCOMPARE(office.grid()->model()->rowCount(), 2);
        office.choose("ComboSituacao", States::kNew);
        QCOMPARE(office.grid()->model()->rowCount(), 2);
        office.choose("ComboSituacao", States::kCancelled);
        QCOMPARE(office.grid()->model()->rowCount(), 1);
        office.choose("ComboSituacao", QStringLiteral("Outros advogados"));
        QCOMPARE(office.grid()->model()->rowCount(), 1);
        office.choose("ComboSituacao", QStringLiteral("Todas"));
        QCOMPARE(office.grid()->model()->rowCount(), 4);

        office.dialogs.clear();
        writeFile(path, "{\"items\": 3}");
        office.dialogs.setNextFile(path);
        office.click("BtnImportarJSON");
        QCOMPARE(office.dialogs.shown.size(), 1);
        QVERIFY(office.dialogs.texts().first().startsWith(
            QStringLiteral("O arquivo \"comunicacao.json\" não é")));
        QCOMPARE(office.stored(), 4);
    }
};

VELMORA_WINDOW_TEST_MAIN(TestPublicationsWindow)
#include "tst_publicationswindow.moc"
