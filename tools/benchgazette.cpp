#include "benchgazette.h"

#include "benchsteps.h"
#include "common/apperror.h"
#include "data/connection.h"
#include "publications/gazetteclient.h"
#include "publications/officelawyers.h"
#include "publications/publicationstore.h"
#include "publications/publicationtables.h"
#include "storage/nativequery.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace Bench {

namespace {

const OfficeLawyer kLawyer{QStringLiteral("Helena Prado"),
                           OabRegistration::from(QStringLiteral("123456"), QStringLiteral("SP"))};
constexpr int kOneMatchRuns = 1000;

// A communication's text as the courts write them, some 1,500 characters.
QString textOf(int index, const QString& digits) {
    return QStringLiteral(
               "Processo %1 - Procedimento Comum Cível - Indenização por Dano Moral. Requerente: JOSÉ DA "
               "SILVA SANTOS. Requerido: BANCO HORIZONTE S/A. Vistos.\r\nTrata-se de ação de indenização "
               "por danos morais proposta por José da Silva Santos em face de Banco Horizonte S/A, alegando "
               "a inscrição indevida de seu nome em cadastro de inadimplentes. Citado, o réu apresentou "
               "contestação às fls. 45/78, arguindo preliminar de ilegitimidade e, no mérito, a regularidade "
               "da cobrança. Houve réplica. É o relatório. Decido. Afasto a preliminar arguida, pois a "
               "relação jurídica entre as partes está comprovada pelos documentos juntados. No mérito, o "
               "pedido é procedente em parte: a inscrição se deu após a quitação do débito, como demonstra "
               "o comprovante de fls. 22. Ante o exposto, JULGO PROCEDENTE EM PARTE o pedido para condenar "
               "o réu ao pagamento de R$ 8.000,00 a título de danos morais, com correção monetária desde "
               "esta data e juros de mora desde o evento danoso. Sucumbente, arcará o réu com as custas e "
               "honorários advocatícios de 10% do valor da condenação. P.R.I.C. (intimação nº %2) Adv.: "
               "HELENA PRADO (OAB 123456/SP), RICARDO ALVES MOREIRA (OAB 234567/SP).")
        .arg(digits)
        .arg(index);
}

QJsonObject itemOf(int index, const QString& digits, QDate day) {
    const auto lawyer = [](const QString& name, const QString& number) {
        return QJsonObject{
            {QStringLiteral("advogado"), QJsonObject{{QStringLiteral("nome"), name},
                                                     {QStringLiteral("numero_oab"), number},
                                                     {QStringLiteral("uf_oab"), QStringLiteral("SP")}}}};
    };
    return {{QStringLiteral("id"), 5000000 + index},
            {QStringLiteral("hash"), QStringLiteral("bench-%1").arg(index)},
            {QStringLiteral("data_disponibilizacao"), day.toString(Qt::ISODate)},
            {QStringLiteral("siglaTribunal"), QStringLiteral("TJSP")},
            {QStringLiteral("tipoComunicacao"), QStringLiteral("Intimação")},
            {QStringLiteral("nomeOrgao"), QStringLiteral("3ª Vara Cível de Campinas")},
            {QStringLiteral("nomeClasse"), QStringLiteral("PROCEDIMENTO COMUM CÍVEL")},
            {QStringLiteral("texto"), textOf(index, digits)},
            {QStringLiteral("numero_processo"), digits},
            {QStringLiteral("destinatarios"),
             QJsonArray{QJsonObject{{QStringLiteral("nome"), QStringLiteral("JOSÉ DA SILVA SANTOS")},
                                    {QStringLiteral("polo"), QStringLiteral("A")}},
                        QJsonObject{{QStringLiteral("nome"), QStringLiteral("BANCO HORIZONTE S/A")},
                                    {QStringLiteral("polo"), QStringLiteral("P")}}}},
            {QStringLiteral("destinatarioadvogados"),
             QJsonArray{lawyer(QStringLiteral("HELENA PRADO"), QStringLiteral("123456")),
                        lawyer(QStringLiteral("RICARDO ALVES MOREIRA"), QStringLiteral("234567"))}}};
}

// The gazette's API as the benchmark plays it: pages made as they are asked for, from the case
// numbers given, every one of the office's lawyer.
class GazetteFeed : public QObject {
  public:
    GazetteFeed(QStringList digits, QDate to) : m_digits(std::move(digits)), m_to(to) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            throw AppError(
                QStringLiteral("O servidor do benchmark não escuta: %1").arg(m_server.errorString()));
    }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

  private:
    void answer(QTcpSocket* socket) {
        QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        if (!head.contains("\r\n\r\n"))
            return;
        const QUrlQuery query(QUrl(QString::fromLatin1(head.split(' ').value(1))));
        const int size = std::max(1, query.queryItemValue(QStringLiteral("itensPorPagina")).toInt());
        const int page = std::max(1, query.queryItemValue(QStringLiteral("pagina")).toInt());
        QJsonArray items;
        for (int index = (page - 1) * size; index < m_digits.size() && items.size() < size; ++index)
            items.append(itemOf(index, m_digits[index], m_to.addDays(-(index % 30))));
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                      {QStringLiteral("count"), m_digits.size()},
                                      {QStringLiteral("items"), items}})
                .toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QStringList m_digits;
    QDate m_to;
};

// Case numbers of records spread over the base, and one in ten that no record has.
QStringList caseNumbers(const Database& db, int publications) {
    const qint64 records =
        NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM clientes"), {}).value(0);
    const int matching = publications - publications / 10;
    NativeQuery::Statement rows(db,
                                QStringLiteral("SELECT \"n_AGE_PROC\" FROM clientes WHERE \"Código\" % ? = 0 "
                                               "AND \"n_AGE_PROC\" <> '' ORDER BY \"Código\" LIMIT ?"));
    rows.bindAll({std::max<qint64>(1, records / std::max(1, matching)), matching});
    QStringList digits;
    while (rows.step())
        digits << rows.text(0);
    for (int index = 0; digits.size() < publications; ++index)
        digits << QStringLiteral("9%1202481%2")
                      .arg(index, 7, 10, QChar(u'0'))
                      .arg(index % 10000, 4, 10, QChar(u'0'));
    return digits;
}

GazetteFetch fetchFrom(const QUrl& address, QDate from, QDate to) {
    GazetteClient client;
    client.setAddress(address);
    GazetteFetch fetched;
    QEventLoop loop;
    QObject::connect(&client, &GazetteClient::finished, &loop, [&](const GazetteFetch& fetch) {
        fetched = fetch;
        loop.quit();
    });
    client.fetch({{kLawyer}, from, to});
    loop.exec();
    if (!fetched.completed())
        throw AppError(fetched.failure);
    return fetched;
}

} // namespace

int gazetteOnly(const QString& connectionText, int publications) {
    Connection connection;
    connection.setConnectionString(connectionText);
    connection.open();
    const Database db = connection.database();
    NativeQuery::exec(db, QStringLiteral("DELETE FROM %1").arg(PublicationTables::kPublications));
    NativeQuery::exec(db, QStringLiteral("DELETE FROM %1").arg(PublicationTables::kLawyers));
    OfficeLawyers::add(db, kLawyer.name, kLawyer.oab.number, kLawyer.oab.state);
    const QDate to = QDate::currentDate();
    const QDate from = to.addDays(-30);
    GazetteFeed feed(caseNumbers(db, publications), to);

    GazetteFigures figures;
    GazetteFetch fetched;
    figures.fetchMs = timed([&] { fetched = fetchFrom(feed.address(), from, to); });
    figures.storeMs = timed([&] {
        PublicationStore::storeFetch(db, fetched.publications, {kLawyer.oab}, from, to,
                                     QDateTime::currentDateTime());
    });
    fetched = {};
    QList<PublicationStore::Listed> listed;
    figures.listMs = timed([&] {
        listed = PublicationStore::list(
            db, {{PublicationStore::States::kNew, PublicationStore::States::kRead}, {}});
    });
    figures.publications = int(listed.size());
    figures.matchAllMs = timed([&] {
        for (const PublicationStore::Listed& each : listed)
            if (PublicationStore::match(db, each.caseDigits, each.linkedRecord).found())
                ++figures.matched;
    });
    QList<double> single;
    for (int run = 0; run < kOneMatchRuns && !listed.isEmpty(); ++run) {
        const PublicationStore::Listed& each = listed[(run * 7919) % listed.size()];
        single << timed([&] { PublicationStore::match(db, each.caseDigits, each.linkedRecord); });
        if (figures.sampleDigits.isEmpty() && PublicationStore::match(db, each.caseDigits, 0).found())
            figures.sampleDigits = each.caseDigits;
    }
    figures.oneMatchMs = median(single);
    figures.slowestMatchMs = single.isEmpty() ? 0 : *std::max_element(single.cbegin(), single.cend());
    out() << figures.fetchMs << ' ' << figures.storeMs << ' ' << figures.listMs << ' ' << figures.matchAllMs
          << ' ' << figures.oneMatchMs << ' ' << figures.slowestMatchMs << ' ' << peakMemoryMB() << ' '
          << figures.publications << ' ' << figures.matched << ' ' << figures.sampleDigits << Qt::endl;
    return 0;
}

GazetteFigures runGazette(const QString& connectionText, int publications) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--djen-only"), connectionText, QStringLiteral("--publicacoes"),
                 QString::number(publications)});
    child.waitForFinished(-1);
    const QStringList values = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ');
    GazetteFigures figures;
    if (values.size() != 10) {
        out() << "the publications' step failed: " << QString::fromUtf8(child.readAllStandardError())
              << Qt::endl;
        return figures;
    }
    figures.ran = true;
    figures.fetchMs = values[0].toDouble();
    figures.storeMs = values[1].toDouble();
    figures.listMs = values[2].toDouble();
    figures.matchAllMs = values[3].toDouble();
    figures.oneMatchMs = values[4].toDouble();
    figures.slowestMatchMs = values[5].toDouble();
    figures.peakMB = values[6].toLong();
    figures.publications = values[7].toInt();
    figures.matched = values[8].toInt();
    figures.sampleDigits = values[9];
    return figures;
}

QString matchStatement(const QString& digits) {
    return QStringLiteral(
               "SELECT \"Código\", \"AGE_NOME\" FROM clientes WHERE \"n_AGE_PROC\" = '%1' ORDER BY "
               "\"Código\" LIMIT 2;")
        .arg(digits);
}

void printGazette(const GazetteFigures& figures, double toolOneMatchMs, const QString& tool) {
    if (!figures.ran)
        return;
    printRow(QStringLiteral("DJEN: fetch %1").arg(figures.publications), figures.fetchMs, 0,
             QStringLiteral("%1 pages from a local gazette, each checked; no other tool")
                 .arg((figures.publications + 99) / 100));
    printRow(QStringLiteral("DJEN: store the fetch"), figures.storeMs, 0,
             QStringLiteral("one transaction; no other tool"));
    printRow(QStringLiteral("DJEN: list the new ones"), figures.listMs, 0,
             QStringLiteral("the window's list"));
    printRow(QStringLiteral("DJEN: match every one"), figures.matchAllMs, 0,
             QStringLiteral("%1 of %2 matched by the case number's digits")
                 .arg(figures.matched)
                 .arg(figures.publications));
    printRow(QStringLiteral("DJEN: match one"), figures.oneMatchMs, toolOneMatchMs,
             QStringLiteral("median %1 ms of %2, slowest %3 ms; %4: the same query; peak %5 MB for the step")
                 .arg(figures.oneMatchMs, 0, 'f', 3)
                 .arg(kOneMatchRuns)
                 .arg(figures.slowestMatchMs, 0, 'f', 3)
                 .arg(tool)
                 .arg(figures.peakMB));
}

} // namespace Bench
