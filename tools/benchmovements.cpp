#include "benchmovements.h"

#include "benchsteps.h"
#include "common/apperror.h"
#include "data/connection.h"
#include "movements/movementcheck.h"
#include "movements/movementtables.h"
#include "storage/nativequery.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

namespace Bench {

namespace {

constexpr int kOpenRuns = 200;
constexpr int kMovementsPerCase = 30;

// The movements of a case as a court sends them: names and codes of the TPU, a movement a day.
const struct {
    int code;
    const char* name;
    const char* complement;
} kMovements[] = {
    {26, "Distribuição", "tipo de distribuicao redistribuicao: sorteio"},
    {85, "Petição", "tipo de peticao: Petição (outras)"},
    {51, "Conclusão", "tipo de conclusao: para despacho"},
    {11010, "Mero expediente", ""},
    {60, "Expedição de documento", "tipo de documento: Certidão"},
    {12265, "Expedida/certificada", ""},
    {1061, "Disponibilização no Diário da Justiça Eletrônico", ""},
    {92, "Publicação", ""},
    {1051, "Decurso de Prazo", ""},
    {581, "Documento", "tipo de documento: Outros documentos"},
};

QJsonObject hitOf(const QString& digits) {
    QJsonArray movements;
    const QDateTime first(QDate(2023, 2, 10), QTime(14, 0), QTimeZone::utc());
    for (int i = 0; i < kMovementsPerCase; ++i) {
        const auto& kind = kMovements[i % std::size(kMovements)];
        QJsonObject movement{{QStringLiteral("codigo"), kind.code},
                             {QStringLiteral("nome"), QString::fromUtf8(kind.name)},
                             {QStringLiteral("dataHora"), first.addDays(i * 9).toString(Qt::ISODateWithMs)}};
        if (*kind.complement)
            movement.insert(
                QStringLiteral("complementosTabelados"),
                QJsonArray{QJsonObject{{QStringLiteral("nome"), QString::fromUtf8(kind.complement)}}});
        movements.append(movement);
    }
    return {{QStringLiteral("_id"), QStringLiteral("TJSP_G1_") + digits},
            {QStringLiteral("_source"),
             QJsonObject{
                 {QStringLiteral("numeroProcesso"), digits},
                 {QStringLiteral("tribunal"), QStringLiteral("TJSP")},
                 {QStringLiteral("grau"), QStringLiteral("G1")},
                 {QStringLiteral("classe"),
                  QJsonObject{{QStringLiteral("nome"), QStringLiteral("Procedimento Comum Cível")}}},
                 {QStringLiteral("orgaoJulgador"),
                  QJsonObject{{QStringLiteral("nome"), QStringLiteral("3ª Vara Cível")}}},
                 {QStringLiteral("assuntos"),
                  QJsonArray{
                      QJsonObject{{QStringLiteral("nome"), QStringLiteral("Indenização por Dano Moral")}}}},
                 {QStringLiteral("dataHoraUltimaAtualizacao"), QStringLiteral("2024-05-02T12:03:20.257Z")},
                 {QStringLiteral("movimentos"), movements}}},
            {QStringLiteral("sort"), QJsonArray{qint64(1714759186214)}}};
}

// DataJud's API as the benchmark plays it: every number asked has one hit of thirty movements.
class IndexFeed : public QObject {
  public:
    IndexFeed() {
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
        const QByteArray data = socket->property("data").toByteArray() + socket->readAll();
        socket->setProperty("data", data);
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : data.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (data.size() < end + 4 + length)
            return;
        const QString digits = QJsonDocument::fromJson(data.mid(end + 4, length))
                                   .object()
                                   .value(QLatin1String("query"))
                                   .toObject()
                                   .value(QLatin1String("match"))
                                   .toObject()
                                   .value(QLatin1String("numeroProcesso"))
                                   .toString();
        const QByteArray body =
            QJsonDocument(
                QJsonObject{{QStringLiteral("took"), 10},
                            {QStringLiteral("timed_out"), false},
                            {QStringLiteral("hits"),
                             QJsonObject{{QStringLiteral("total"), QJsonObject{{QStringLiteral("value"), 1}}},
                                         {QStringLiteral("hits"), QJsonArray{hitOf(digits)}}}}})
                .toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

} // namespace

int checkOnly(const QString& connectionText, int records) {
    Connection connection;
    connection.setConnectionString(connectionText);
    connection.open();
    const Database db = connection.database();
    const QVector<qint64> codes = NativeQuery::integers(
        db, QStringLiteral("SELECT \"Código\" FROM clientes ORDER BY \"Código\" LIMIT ?"), {records});
    {
        // What an earlier run stored of these records goes, so that every one is asked anew.
        db.beginWrite();
        NativeQuery::Statement drop(
            db, QStringLiteral("DELETE FROM %1 WHERE \"Código\" <= ?").arg(MovementTables::kMovements));
        drop.bindInteger(1, codes.isEmpty() ? 0 : codes.last());
        drop.step();
        NativeQuery::Statement dropCases(
            db, QStringLiteral("DELETE FROM %1 WHERE \"Código\" <= ?").arg(MovementTables::kCases));
        dropCases.bindInteger(1, codes.isEmpty() ? 0 : codes.last());
        dropCases.step();
        db.commit();
    }
    IndexFeed feed;
    MovementCheck check;
    DatajudSettings settings;
    settings.address = feed.address();
    settings.intervalMs = 0;
    check.client().setSettings(settings);
    MovementCheckResult result;
    QEventLoop loop;
    QObject::connect(&check, &MovementCheck::finished, &loop, [&](const MovementCheckResult& finished) {
        result = finished;
        loop.quit();
    });
    const double ms = timed([&] {
        check.start(db, QList<qint64>(codes.cbegin(), codes.cend()));
        loop.exec();
    });
    if (!result.completed())
        throw AppError(result.failure);
    out() << result.records << ' ' << result.requests << ' ' << result.earlier + result.added << ' ' << ms
          << ' ' << peakMemoryMB() << Qt::endl;
    return 0;
}

CheckFigures runCheck(const QString& connectionText, int records) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--datajud-only"), connectionText, QStringLiteral("--andamentos"),
                 QString::number(records)});
    child.waitForFinished(-1);
    const QStringList values = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(u' ');
    CheckFigures figures;
    if (values.size() != 5) {
        out() << "the movements' check failed: " << QString::fromUtf8(child.readAllStandardError())
              << Qt::endl;
        return figures;
    }
    figures.ran = true;
    figures.records = values[0].toInt();
    figures.requests = values[1].toInt();
    figures.stored = values[2].toInt();
    figures.checkMs = values[3].toDouble();
    figures.peakMB = values[4].toLong();
    return figures;
}

// The movements every record lacks, made by the base itself, thirty to a record, a block of
// records to a transaction; the words' index built once at the end.
OpenFigures openRecords(const Database& db, int perRecord) {
    OpenFigures figures;
    const QString movements = MovementTables::kMovements;
    figures.records = NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM clientes"), {}).value(0);
    const qint64 held =
        NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM %1").arg(movements), {}).value(0);
    if (held < figures.records * perRecord) {
        figures.fillMs = timed([&] {
            NativeQuery::exec(db, QStringLiteral("DELETE FROM %1").arg(movements));
            for (const char* trigger : {"andamentos_palavras_inclusao", "andamentos_palavras_exclusao",
                                        "andamentos_palavras_alteracao"})
                NativeQuery::exec(
                    db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QString::fromLatin1(trigger)));
            QStringList names;
            QStringList codes;
            for (const auto& kind : kMovements) {
                names << QStringLiteral("'%1'").arg(QString::fromUtf8(kind.name));
                codes << QString::number(kind.code);
            }
            constexpr qint64 kBlock = 50000;
            for (qint64 first = 0; first < figures.records; first += kBlock) {
                db.beginWrite();
                NativeQuery::Statement fill(
                    db,
                    QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                        "c AS (SELECT \"Código\" AS k, \"n_AGE_PROC\" AS p FROM clientes ORDER BY \"Código\" "
                        "LIMIT %2 OFFSET %3) "
                        "INSERT INTO %4 (\"Código\", processo, tribunal, grau, codigo, nome, data_hora, "
                        "orgao, "
                        "chave, recebido_em, lido_em) SELECT k, p, 'TJSP', 'G1', json_extract('[%5]', '$[' "
                        "|| "
                        "(i % %6) || ']'), json_extract('[%7]', '$[' || (i % %6) || ']'), "
                        "strftime('%Y-%m-%dT%H:%M:%SZ', "
                        "'2023-02-10 14:00:00', '+' || (i * 9) || ' days', '+' || (k % 600) || ' minutes'), "
                        "'3ª Vara Cível', 'bench-' || k || '-' || i, '2025-03-20T08:00:00-03:00', "
                        "'2025-03-20T08:00:00-03:00' FROM c CROSS JOIN n")
                        .arg(perRecord - 1)
                        .arg(kBlock)
                        .arg(first)
                        .arg(movements, codes.join(u','))
                        .arg(std::size(kMovements))
                        .arg(QStringList(names)
                                 .replaceInStrings(QStringLiteral("'"), QStringLiteral("\""))
                                 .join(u',')));
                fill.step();
                db.commit();
            }
            // The triggers and the words' index made again, the index filled once.
            NativeQuery::exec(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(MovementTables::kWordTable));
            MovementTables::create(db);
        });
    }
    figures.movements =
        NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM %1").arg(movements), {}).value(0);
    QList<double> times;
    for (int run = 0; run < kOpenRuns; ++run) {
        const qint64 record = 1 + (qint64(run) * 7919 * 131) % std::max<qint64>(1, figures.records);
        if (run == 0)
            figures.sampleRecord = record;
        times << timed([&] {
            MovementStore::ofRecord(db, record);
            MovementStore::summaryOf(db, record);
            MovementStore::recordFields(db, record);
        });
    }
    figures.openMs = median(times);
    figures.slowestMs = *std::max_element(times.cbegin(), times.cend());
    figures.ran = true;
    return figures;
}

QString openStatement(qint64 record) {
    return QStringLiteral(
               "SELECT id, \"Código\", data_hora, coalesce(codigo, 0), coalesce(nome, ''), "
               "coalesce(complementos, ''), coalesce(orgao, ''), coalesce(grau, ''), coalesce(tribunal, ''), "
               "lido_em, coalesce(prazo, 0) FROM andamentos WHERE \"Código\" = %1 ORDER BY data_hora DESC, "
               "id DESC;")
        .arg(record);
}

void printMovements(const CheckFigures& check, const OpenFigures& open, double toolOpenMs) {
    if (check.ran)
        printRow(
            QStringLiteral("DataJud: check %1 records").arg(check.records), check.checkMs, 0,
            QStringLiteral("%1 requests to a local index, %2 a second, %3 movements stored a case at a time; "
                           "peak %4 MB; no other tool")
                .arg(check.requests)
                .arg(check.perSecond(), 0, 'f', 0)
                .arg(check.stored)
                .arg(check.peakMB));
    if (open.ran) {
        if (open.fillMs > 0)
            printRow(QStringLiteral("DataJud: make %1 movements").arg(open.movements), open.fillMs, 0,
                     QStringLiteral("generated by SQL, their words indexed; done once"));
        printRow(QStringLiteral("DataJud: open a record's"), open.openMs, toolOpenMs,
                 QStringLiteral(
                     "%1 movements a record, %2 records; median of %3, slowest %4 ms; shell: the list's "
                     "query")
                     .arg(open.movements / std::max<qint64>(1, open.records))
                     .arg(open.records)
                     .arg(kOpenRuns)
                     .arg(open.slowestMs, 0, 'f', 2));
    }
}

} // namespace Bench
