// Judicial debts updated on the series the program ships, each case worked by hand from the
// published monthly values (the factors multiplied month by month and rounded to eight places,
// the interest percents added) and written beside its row. Where a published figure exists it
// is matched to the centavo: the IBGE's IPCA of 2016 (6,29%), 2019 (4,31%), 2020 (4,52%) and
// 2021 (10,06%) and INPC of 2020 (5,45%), as the IBGE published them on closing each year, and the
// Banco Central's taxa legal of January and February 2025 (SGS 29543: 0,589427% and 0,902209%).

#include "calculations/debtcalculation.h"
#include "calculations/exact.h"
#include "calculations/indexseries.h"

#include <QTest>

using namespace DebtCalculation;

Q_DECLARE_METATYPE(DebtCalculation::Request)

namespace {

QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), u"dd/MM/yyyy");
}

Request chosen(Index index, Interest interest, qint64 cents, const char* from, const char* to) {
    Request request;
    request.rule = Rule::Chosen;
    request.index = index;
    request.interest = interest;
    request.installments = {{cents, day(from)}};
    request.end = day(to);
    return request;
}

Request ruled(Rule rule, qint64 cents, const char* from, const char* to) {
    Request request;
    request.rule = rule;
    request.installments = {{cents, day(from)}};
    request.end = day(to);
    return request;
}

const IndexSeries::Store& shipped() {
    static const IndexSeries::Store store = IndexSeries::Store::load(QString());
    return store;
}

} // namespace

class TestDebtCalculation : public QObject {
    Q_OBJECT

  private slots:
    void totals_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<qint64>("total");

        Request year = chosen(Index::Ipca, Interest::None, 10000, "01/01/2020", "31/12/2020");
        year.months = Months::CentralBank;
        // IBGE: IPCA of 2020, 4,52%. Months 01 to 12/2020 multiplied: 1,04517341.
        QTest::newRow("IPCA de 2020 como a Calculadora do Banco Central") << year << qint64(10452);
        year.installments = {{10000, day("01/01/2021")}};
        year.end = day("31/12/2021");
        // IBGE: IPCA of 2021, 10,06%. 1,10061056.
        QTest::newRow("IPCA de 2021") << year << qint64(11006);
        // IBGE: IPCA of 2019, 4,31%, and of 2016, 6,29%. 1,04306039 and 1,06288055.
        year.installments = {{10000, day("01/01/2019")}};
        year.end = day("31/12/2019");
        QTest::newRow("IPCA de 2019") << year << qint64(10431);
        year.installments = {{10000, day("01/01/2016")}};
        year.end = day("31/12/2016");
        QTest::newRow("IPCA de 2016") << year << qint64(10629);
        // IBGE: INPC of 2020, 5,45%. 1,05447326.
        year.index = Index::Inpc;
        year.installments = {{10000, day("01/01/2020")}};
        year.end = day("31/12/2020");
        QTest::newRow("INPC de 2020") << year << qint64(10545);

        // 01/2020 to 12/2024 by the courts' count (the end month left out): 1,33461420.
        QTest::newRow("IPCA em cinco anos")
            << chosen(Index::Ipca, Interest::None, 1000000, "15/01/2020", "15/01/2025") << qint64(1334614);
        // INPC 03/2021 to 02/2023: 1,16858415; R$ 5.000,00 x 1,16858415 = 5.842,92.
        QTest::newRow("INPC") << chosen(Index::Inpc, Interest::None, 500000, "10/03/2021", "10/03/2023")
                              << qint64(584292);

        // IGP-M 04 to 07/2023: -0,95, -1,84, -1,93, -0,72: 0,94664463.
        Request igpm = chosen(Index::Igpm, Interest::None, 100000, "01/04/2023", "01/08/2023");
        QTest::newRow("IGP-M negativo, preserva o valor nominal") << igpm << qint64(100000);
        igpm.deflation = Deflation::Full;
        QTest::newRow("IGP-M negativo, integral") << igpm << qint64(94664);

        // 1% a month over 17 days: 17/30 = 0,566667% of R$ 10.000,00 = 56,67; over February
        // 2023's 28 days, 17/28 = 0,607143% = 60,71.
        Request days = chosen(Index::None, Interest::OnePercent, 1000000, "01/02/2023", "18/02/2023");
        QTest::newRow("1% ao mês por 17 dias, dias/30") << days << qint64(1005667);
        days.partOfMonth = PartOfMonth::MonthDays;
        QTest::newRow("1% ao mês por 17 dias, dias do mês") << days << qint64(1006071);

        // R$ 10.000,00 from 10/06/2024 to 10/11/2024. Correction 06 to 08/2024 by the court's
        // table (INPC 0,25, 0,26, -0,14), 09 and 10/2024 by IPCA (0,44, 0,56): 1,01376108.
        // Interest 1% a month from 10/06 to 30/08: 2 months and 20/30; then the taxa legal:
        // 0,605306 x 2/31 (30 and 31 August), 0,676227, 0,704241, 0,385874 x 9/30:
        // 4,20194887%. 10.137,61 + 425,98 = 10.563,59.
        QTest::newRow("cível atravessando 30/08/2024")
            << ruled(Rule::Civil, 1000000, "10/06/2024", "10/11/2024") << qint64(1056359);
        // The same with the SELIC alone before September 2024: 0,79 + 0,91 + 0,87 = 2,57% on
        // R$ 10.000,00, then IPCA 1,01002464 on all and the taxa legal from 01/09 on the
        // principal: 10.100,25 + 410,70 = 10.510,95.
        Request selicCivil = ruled(Rule::Civil, 1000000, "10/06/2024", "10/11/2024");
        selicCivil.civilBefore = CivilBefore::SelicAlone;
        QTest::newRow("cível com a SELIC antes de 30/08/2024") << selicCivil << qint64(1051095);

        // R$ 10.000,00 from 15/10/2021 to 15/03/2022. IPCA-E 10 and 11/2021 (1,20, 1,17):
        // 1,02384040 = 10.238,40; poupança 0,3575 x 17/31 + 0,4412 = 0,63724839% = 65,24;
        // from 12/2021 the SELIC on 10.303,65: summed 0,77 + 0,73 + 0,76 = 2,26% = 10.536,51;
        // compounded 1,02277064 = 10.538,27.
        Request fazenda = ruled(Rule::Fazenda, 1000000, "15/10/2021", "15/03/2022");
        QTest::newRow("Fazenda atravessando 09/12/2021, SELIC somada") << fazenda << qint64(1053651);
        fazenda.selicSum = SelicSum::Compounded;
        QTest::newRow("Fazenda atravessando 09/12/2021, SELIC capitalizada") << fazenda << qint64(1053827);

        // R$ 20.000,00 from 10/01/2023, filed 10/05/2023, to 10/12/2024. IPCA-E 01 to 04/2023:
        // 1,02594724 = 20.518,94; SELIC 05/2023 to 08/2024 summed 15,07% = 3.092,20; IPCA 09 to
        // 11/2024 1,01396374 on both; taxa legal 0,676227 + 0,704241 + 0,385874 + 0,171924 x 9/31:
        // 20.805,47 + 3.513,26 = 24.318,73.
        Request labour = ruled(Rule::Labour, 2000000, "10/01/2023", "10/12/2024");
        labour.filing = day("10/05/2023");
        QTest::newRow("trabalhista antes e depois do ajuizamento") << labour << qint64(2431873);
        // Filed in the debt's month: the SELIC from 01/2023 to 08/2024, 19,20%, then the same
        // IPCA and taxa legal: 24.541,22.
        labour.filing = day("05/01/2023");
        QTest::newRow("trabalhista ajuizada no mês da parcela") << labour << qint64(2454122);

        // Art. 523: R$ 10.000,00 with no correction: 10% fine and 10% fees, and 10% sucumbenciais
        // on the debt (1.000,00) or on the debt and the fine (1.100,00).
        Request article = chosen(Index::None, Interest::None, 1000000, "01/03/2024", "01/04/2024");
        article.fine523 = true;
        article.fees523 = true;
        article.feesMicro = 10 * Exact::kPercentMicro;
        QTest::newRow("art. 523 com sucumbenciais antes da multa") << article << qint64(1300000);
        article.feesBase = FeesBase::AfterFine;
        QTest::newRow("art. 523 com sucumbenciais depois da multa") << article << qint64(1310000);

        // Three installments of R$ 1.000,00 on 05/01, 05/02 and 05/03/2024 to 05/06/2024 by
        // IPCA: 1,02269155 + 1,01841420 + 1,01003095 = 3.051,14.
        Request three = chosen(Index::Ipca, Interest::None, 100000, "05/01/2024", "05/06/2024");
        three.installments << Entry{100000, day("05/02/2024")} << Entry{100000, day("05/03/2024")};
        QTest::newRow("três parcelas de suas datas") << three << qint64(305114);

        // R$ 10.000,00 at 1% a month from 01/01/2024; R$ 500,00 paid on 01/04/2024 pays the
        // 300,00 of interest, then 200,00 of principal; 9.800,00 at 1% for 3 months to
        // 01/07/2024: 294,00.
        Request paid = chosen(Index::None, Interest::OnePercent, 1000000, "01/01/2024", "01/07/2024");
        paid.payments = {{50000, day("01/04/2024")}};
        QTest::newRow("pagamento parcial no meio") << paid << qint64(1009400);

        // Banco Central, SGS 29543: 0,589427% + 0,902209% = 1,491636% on R$ 1.000,00 = 14,92.
        QTest::newRow("taxa legal de janeiro e fevereiro de 2025")
            << chosen(Index::None, Interest::LegalRate, 100000, "01/01/2025", "01/03/2025") << qint64(101492);
    }

    void totals() {
        QFETCH(Request, request);
        QFETCH(qint64, total);
        const Result result = calculate(request, shipped());
        QCOMPARE(result.totalCents, total);
        QVERIFY(result.memory.last().startsWith(QStringLiteral("Total atualizado: ")));
        QCOMPARE(result.memory.last(), QStringLiteral("Total atualizado: ") + Exact::moneyText(total));
    }

    // One line a month, with the month, the series and its SGS number, and the factor.
    void memoryHasEachMonth() {
        const Result result =
            calculate(chosen(Index::Ipca, Interest::None, 100000, "05/01/2024", "05/06/2024"), shipped());
        const QStringList lines = result.memory.filter(QStringLiteral("IPCA (SGS 433)"));
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.first().contains(QStringLiteral("01/2024")));
        QVERIFY(lines.first().contains(QStringLiteral("fator 1,00420000")));
        QVERIFY(lines.last().contains(QStringLiteral("05/2024")));
        QVERIFY(lines.last().contains(QStringLiteral("acumulado 1,02269155")));
    }

    // A month not yet published stops the calculation at the last one that is, and says so.
    void stopsAtTheLastPublishedMonth() {
        const IndexSeries::Series& ipca = shipped().series(IndexSeries::Id::Ipca);
        Request request = chosen(Index::Ipca, Interest::None, 100000, "05/01/2025", "05/01/2030");
        const Result result = calculate(request, shipped());
        QCOMPARE(result.reached, ipca.last().addMonths(1));
        QVERIFY(!result.memory.filter(QStringLiteral("ainda não foram publicados")).isEmpty());
        QVERIFY(result.memory
                    .filter(ipca.last().addMonths(1).toString(QStringLiteral("MM/yyyy")) +
                            QStringLiteral("  IPCA"))
                    .isEmpty());
    }

    void refusals_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("sentence");
        Request none = chosen(Index::Ipca, Interest::None, 100000, "05/01/2024", "05/06/2024");
        none.installments.clear();
        QTest::newRow("sem parcela") << none << QStringLiteral("Inclua ao menos uma parcela");
        QTest::newRow("valor zero") << chosen(Index::Ipca, Interest::None, 0, "05/01/2024", "05/06/2024")
                                    << QStringLiteral("maior que zero");
        QTest::newRow("valor negativo")
            << chosen(Index::Ipca, Interest::None, -100, "05/01/2024", "05/06/2024")
            << QStringLiteral("maior que zero");
        QTest::newRow("fim antes do início")
            << chosen(Index::Ipca, Interest::None, 100000, "05/06/2024", "05/01/2024")
            << QStringLiteral("A data final (05/01/2024) é anterior à parcela de 05/06/2024.");
        QTest::newRow("data que não existe")
            << chosen(Index::Ipca, Interest::None, 100000, "31/02/2024", "05/06/2024")
            << QStringLiteral("não é uma data que exista");
        QTest::newRow("regra sem dados para o período")
            << chosen(Index::IpcaE, Interest::None, 100000, "05/01/1999", "05/06/2000")
            << QStringLiteral("começa em 01/2009");
        QTest::newRow("série sem nenhum mês")
            << chosen(Index::Tr, Interest::None, 100000, "05/01/2024", "05/06/2024")
            << QStringLiteral("nenhum mês da série TR (SGS 226)");
        Request labour = ruled(Rule::Labour, 100000, "05/01/2024", "05/06/2024");
        QTest::newRow("trabalhista sem ajuizamento") << labour << QStringLiteral("ajuizamento");
        Request overpaid = chosen(Index::None, Interest::None, 100000, "05/01/2024", "05/06/2024");
        overpaid.payments = {{200000, day("05/03/2024")}};
        QTest::newRow("pagamento maior que a dívida") << overpaid << QStringLiteral("é maior que a dívida");
        Request late = chosen(Index::None, Interest::None, 100000, "05/01/2024", "05/06/2024");
        late.payments = {{1000, day("05/07/2024")}};
        QTest::newRow("pagamento depois do fim") << late << QStringLiteral("posterior à data final");
    }

    void refusals() {
        QFETCH(Request, request);
        QFETCH(QString, sentence);
        try {
            calculate(request, shipped());
            QFAIL("calculated");
        } catch (const Refusal& refusal) {
            QVERIFY2(refusal.message().contains(sentence), qPrintable(refusal.message()));
        }
    }

    void moneyAndPercents_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("com milhar") << QStringLiteral("1.234,56") << qint64(123456);
        QTest::newRow("sem milhar") << QStringLiteral("1234,5") << qint64(123450);
        QTest::newRow("ponto decimal") << QStringLiteral("1234.56") << qint64(123456);
        QTest::newRow("inteiro") << QStringLiteral("R$ 10.000") << qint64(1000000);
        QTest::newRow("três decimais") << QStringLiteral("1,234") << qint64(-1);
        QTest::newRow("letras") << QStringLiteral("12a") << qint64(-1);
        QTest::newRow("grande demais") << QStringLiteral("10.000.000.000,00") << qint64(-1);
    }

    void moneyAndPercents() {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        qint64 read = 0;
        QCOMPARE(Exact::parseMoney(typed, read) ? read : -1, cents);
    }

    void roundsHalfUpOnce() {
        QCOMPARE(Exact::centsOf(Exact::Wide(5) * Exact::kValueScale / 10), qint64(1));
        QCOMPARE(Exact::centsOf(Exact::Wide(4999999999)), qint64(0));
        QCOMPARE(Exact::multiplyFactors(100000005, 100000000), qint64(100000005));
        QCOMPARE(Exact::multiplyFactors(150000000, 100000001), qint64(150000002)); // 1,500000015 up
        QCOMPARE(Exact::factorText(100420000), QStringLiteral("1,00420000"));
        QCOMPARE(Exact::moneyText(123456789), QStringLiteral("R$ 1.234.567,89"));
    }
};

QTEST_GUILESS_MAIN(TestDebtCalculation)
#include "tst_debtcalculation.moc"
