// "Pesquisar em tudo" on the register: Ctrl+F, the words typed become the visible set that the
// pages, the grids and the navigator show, the results grid with each record's passage, and
// the search cleared.

#include "app/application.h"
#include "controls.h"
#include "data/datamodule.h"
#include "data/sharedtable.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "search/resultsmodel.h"
#include "testenvironment.h"
#include "windowsupport.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

const QList<QMap<QString, QString>> kOffice = {
    {{"AGE_NOME", "Ana Lima"}, {"AGE_ANOTACOESpro", "Penhora on-line no Banco do Brasil."}},
    {{"AGE_NOME", "Bruno Penhora"}},
    {{"AGE_NOME", "Carla Dias"}, {"AGE_PCONT", "Banco <Bradesco> & Cia"}, {"AGE_ACAO", "Embargos à penhora"}},
    {{"AGE_NOME", "Davi Rocha"}, {"AGE_ANOTACOES", "Audiência adiada."}},
};

struct Fixture {
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    RegisterWindow* cadastro = nullptr;
    SharedTable* table = nullptr;

    explicit Fixture(const QList<QMap<QString, QString>>& records = kOffice) {
        env.install();
        env.addRecords(records);
        app = startProgram(env);
        cadastro = openRegister(*app, 1);
        table = app->dataModule()->ADOTable1;
    }
    template <typename T = QWidget> T* get(const char* name) { return control<T>(cadastro, name); }
    void search(const QString& typed) {
        auto* edit = get<QLineEdit>("EditPesquisaGeral");
        edit->clear();
        typeText(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QStringList shownNames() const {
        QStringList names;
        for (int row = 0; row < table->recordCount(); ++row)
            names << table->cellText(row, 1);
        return names;
    }
};

} // namespace

class TestWordSearchBar : public QObject {
    Q_OBJECT

  private slots:
    // Ctrl+F puts the cursor in the box from any page, the text there chosen to be typed over.
    void ctrlFGoesToTheBox() {
        Fixture f;
        for (const int page : {1, 4, 7}) {
            f.cadastro->showPage(page);
            QWidget* elsewhere = page == 1   ? f.get("DBnome")
                                 : page == 4 ? f.get("DBpcnome")
                                             : f.get("Efiltro");
            elsewhere->setFocus();
            QTRY_VERIFY(elsewhere->hasFocus());
            f.get<QLineEdit>("EditPesquisaGeral")->setText(QStringLiteral("antes"));
            QTest::keyClick(elsewhere, Qt::Key_F, Qt::ControlModifier);
            QTRY_VERIFY(f.get("EditPesquisaGeral")->hasFocus());
            QCOMPARE(f.get<QLineEdit>("EditPesquisaGeral")->selectedText(), QStringLiteral("antes"));
        }
        // Above the pages, whichever is shown.
        QVERIFY(!f.get<QTabWidget>("Cliente")->isAncestorOf(f.get("EditPesquisaGeral")));
    }

    // The words found become the visible set, the most relevant first: the pages show its first
    // record, the navigator walks it, the list pages' grids hold it, and the results grid shows
    // each record with its passage.
    void resultsBecomeTheVisibleSet() {
        Fixture f;
        auto* grid = f.get<QTableView>("GridResultados");
        QVERIFY(!grid->isVisible());
        f.search(QStringLiteral("penhora"));
        QCOMPARE(f.shownNames(), (QStringList{"Bruno Penhora", "Carla Dias", "Ana Lima"}));
        QVERIFY(grid->isVisible());
        QCOMPARE(f.get<QLabel>("LabelResultados")->text(), QStringLiteral("3 registros encontrados"));
        QCOMPARE(f.get<QLineEdit>("DBnome")->text(), QStringLiteral("Bruno Penhora"));
        QAbstractItemModelTester tester(grid->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(grid->model()->rowCount(), 3);
        const QModelIndex passage = grid->model()->index(2, ResultsModel::kPassage);
        QCOMPARE(passage.data().toString(),
                 QStringLiteral("Anotações do processo: Penhora on-line no Banco do Brasil."));
        QCOMPARE(passage.data(ResultsModel::PassageHtmlRole).toString(),
                 QStringLiteral("<i>Anotações do processo:</i> <b>Penhora</b> on-line no Banco do Brasil."));
        QCOMPARE(grid->model()->index(0, ResultsModel::kName).data().toString(),
                 QStringLiteral("Bruno Penhora"));

        f.get<QToolButton>("nbLast")->click();
        QCOMPARE(f.get<QLineEdit>("DBnome")->text(), QStringLiteral("Ana Lima"));
        QCOMPARE(grid->currentIndex().row(), 2);
        // A result chosen in the grid is the current record; opening it shows "Autor".
        f.cadastro->showPage(7);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(f.table->fieldText(QStringLiteral("AGE_NOME")), QStringLiteral("Carla Dias"));
        QCOMPARE(f.get<QTableView>("DBfiltro")->model()->rowCount(), 3);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.get<QTabWidget>("Cliente")->currentIndex(), 1);

        // Words of the opposing party's name, its markup shown as text.
        f.search(QStringLiteral("bradesco"));
        QCOMPARE(f.shownNames(), QStringList{"Carla Dias"});
        QCOMPARE(
            grid->model()->index(0, ResultsModel::kPassage).data(ResultsModel::PassageHtmlRole).toString(),
            QStringLiteral("<i>Nome (parte contrária):</i> Banco &lt;<b>Bradesco</b>&gt; &amp; Cia"));
        QCOMPARE(f.get<QLabel>("LabelResultados")->text(), QStringLiteral("1 registro encontrado"));

        f.search(QStringLiteral("penhora -banco"));
        QCOMPARE(f.shownNames(), QStringList{"Bruno Penhora"});
        f.search(QStringLiteral("embargos penh"));
        QCOMPARE(
            grid->model()->index(0, ResultsModel::kPassage).data(ResultsModel::PassageHtmlRole).toString(),
            QStringLiteral("<i>Tipo de Ação:</i> <b>Embargos</b> à <b>penhora</b>"));
        f.search(QStringLiteral("xilogravura"));
        QCOMPARE(f.shownNames(), QStringList{});
        QCOMPARE(f.get<QLabel>("LabelResultados")->text(),
                 QStringLiteral("Nenhum registro tem estas palavras."));
    }

    // Many records found show six at a time in the results at the least, their passages from
    // the word on.
    void manyResultsInSight() {
        QList<QMap<QString, QString>> records;
        for (int i = 1; i <= 30; ++i)
            records.append(
                {{"AGE_NOME", QStringLiteral("Cliente %1").arg(i)},
                 {"AGE_ANOTACOES", QStringLiteral("Ligou pedindo notícias do andamento do processo e "
                                                  "da audiência; foi feita a penhora on-line %1.")
                                       .arg(i)}});
        Fixture f(records);
        f.search(QStringLiteral("penhora"));
        auto* grid = f.get<QTableView>("GridResultados");
        QApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), 30);
        QVERIFY2(grid->viewport()->height() >= 6 * grid->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(grid->viewport()->height())));
        QVERIFY(grid->model()
                    ->index(0, ResultsModel::kPassage)
                    .data(ResultsModel::PassageHtmlRole)
                    .toString()
                    .startsWith(QStringLiteral("<i>Anotações do autor:</i> …<b>penhora</b>")));
    }

    // "Limpar Pesquisa", or an empty box searched, shows every record again; a text without a
    // word is said so, the visible set as it was.
    void clearedOrEmpty() {
        Fixture f;
        f.search(QStringLiteral("penhora"));
        QCOMPARE(f.table->recordCount(), 3);
        f.get<QPushButton>("BtnLimparPesquisaGeral")->click();
        QCOMPARE(f.shownNames(), (QStringList{"Ana Lima", "Bruno Penhora", "Carla Dias", "Davi Rocha"}));
        QVERIFY(!f.get("GridResultados")->isVisible());
        QVERIFY(f.get<QLineEdit>("EditPesquisaGeral")->text().isEmpty());
        QVERIFY(f.get<QLabel>("LabelResultados")->text().isEmpty());
        QVERIFY(!f.get("BtnLimparPesquisaGeral")->isEnabled());

        f.search(QStringLiteral("adiada"));
        QCOMPARE(f.shownNames(), QStringList{"Davi Rocha"});
        f.search(QStringLiteral("*** ( )"));
        QCOMPARE(f.dialogs.texts(),
                 QStringList{"Digite ao menos uma palavra (letras ou números) para pesquisar."});
        QCOMPARE(f.shownNames(), QStringList{"Davi Rocha"});
        f.get<QLineEdit>("EditPesquisaGeral")->clear();
        f.get<QPushButton>("BtnPesquisaGeral")->click();
        QCOMPARE(f.table->recordCount(), 4);
        QVERIFY(!f.table->wordSearch());

        // "Limpar Consulta" and "Limpar Filtro" clear it with every other condition; the bar follows.
        for (const char* clear : {"Button4", "Button9"}) {
            f.search(QStringLiteral("adiada"));
            QCOMPARE(f.table->recordCount(), 1);
            f.cadastro->showPage(7);
            f.get<QPushButton>(clear)->click();
            QCOMPARE(f.table->recordCount(), 4);
            QVERIFY(f.get<QLineEdit>("EditPesquisaGeral")->text().isEmpty());
            QVERIFY(!f.get("GridResultados")->isVisible());
        }
    }

    // A record being edited is saved before the search shows other records, as with the filters.
    void editingIsSavedFirst() {
        Fixture f;
        f.table->first();
        f.table->edit();
        f.table->setFieldText(QStringLiteral("AGE_ANOTACOES"), QStringLiteral("Acordo fechado."));
        f.search(QStringLiteral("acordo"));
        QCOMPARE(f.shownNames(), QStringList{"Ana Lima"});
        QVERIFY(!f.table->editing());
    }
};

VELMORA_WINDOW_TEST_MAIN(TestWordSearchBar)
#include "tst_wordsearchbar.moc"
