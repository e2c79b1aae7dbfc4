#pragma once

#include "testwebservice.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// DataJud's public API played by a test, on the tests' stand-in of a public service
// (TestWebService), answering POST /api_publica_{alias}/_search as the index does. It holds the hits
// the test gives each alias (each an object with "_id" and "_source", and the @timestamp the
// index orders by), finds those whose numeroProcesso the query's match names, and pages them
// by "size" and "search_after" as Elasticsearch does, ordered by @timestamp. An alias it does
// not hold answers 404 with the index's own error, a key other than its own 401 with the
// security error. It answers the next requests with the faults a test queues.
class TestDatajud {
  public:
    TestDatajud();

    QString failure() const { return m_service.failure(); }
    // What datajud.ini names: http://127.0.0.1:<port>.
    QString address() const { return m_service.address().toString(); }
    static QString key() { return QStringLiteral("chave-de-teste"); }

    // The hits of an alias; the hits of a saved answer (a fixture) are read by hitsIn().
    void setHits(const QString& alias, const QJsonArray& hits);
    void addHits(const QString& alias, const QJsonArray& hits);
    QJsonArray hits(const QString& alias) const { return m_hits.value(alias); }
    static QJsonArray hitsIn(const QString& path);
    static QByteArray fileBytes(const QString& path);
    // A hit of a case: its instance, the movements given as [code, name, dataHora] and a
    // @timestamp, in the shape the index sends.
    static QJsonObject hit(const QString& digits, const QString& court, const QString& instance,
                           const QList<QJsonObject>& movements, qint64 timestamp);
    static QJsonObject movement(qint64 code, const QString& name, const QString& when);

    struct Fault {
        enum class Kind {
            Normal,          // the true answer
            TooManyRequests, // 429, with `text` as Retry-After when not empty
            Status,          // the status in `text` ("500", "503", "401"...) with an index error
            Cut,             // the connection closed without an answer
            Truncated,       // the true answer's first half, its full length announced, then closed
            Answer,          // 200 with `text` as the body
            Partial,         // the true answer, said to have timed out
        } kind;
        QByteArray text = {};
    };
    void queue(const Fault& fault) { m_faults.append(fault); }
    // Every answer for this number cut in the middle of its body, as Truncated.
    void truncateAlways(const QString& digits) { m_truncated = digits; }

    struct Request {
        QString alias;
        QJsonObject body;
        QByteArray authorization;
        qint64 at = 0; // milliseconds since the stand-in began
    };
    QList<Request> requests() const;
    void clearRequests() { m_service.clearRequests(); }

  private:
    TestWebService::Response answer(const TestWebService::Request& request);
    QByteArray page(const QString& alias, const QJsonObject& query, bool partial) const;

    TestWebService m_service;
    QHash<QString, QJsonArray> m_hits;
    QList<Fault> m_faults;
    QString m_truncated;
};
