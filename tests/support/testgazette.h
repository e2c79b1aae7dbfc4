#pragma once

#include "testwebservice.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <QUrlQuery>

// The gazette's Comunica API played by a test: an HTTP server of the test's own on a free
// port of 127.0.0.1, answering GET /api/v1/comunicacao as the gazette does, {"status",
// "message", "count", "items"}, from the items the test gives it, filtered by lawyer and by
// availability date and cut into pages. Like the real one it finds a lawyer's items by the
// number's digits, however the items write it ("RS062492", "62492", "62492A"). It can page the
// way the real one misbehaves, and answer the next requests with faults the test queues.
class TestGazette {
  public:
    using Transport = TestWebService::Transport;
    explicit TestGazette(Transport transport = Transport::Http);

    // Empty when it listens.
    QString failure() const { return m_service.failure(); }
    // What djen.ini names: http://127.0.0.1:<port> (https when secure).
    QUrl address() const { return m_service.address(); }
    QSslCertificate certificate() const { return m_service.certificate(); }

    // The communications it holds, in the API's form.
    void setItems(const QJsonArray& items) { m_items = items; }
    // The items of a saved answer (a fixture file).
    static QJsonArray itemsIn(const QString& path);

    // How the OAB filter is applied: by number and state, by number alone (another state's
    // lawyer with the same number comes too), or not at all.
    enum class Filter { Exact, NumberOnly, None };
    void setFilter(Filter filter) { m_filter = filter; }
    // Pages of this many items whatever was asked (0: as asked).
    void setPageSize(int size) { m_pageSize = size; }
    // Each page after the first begins with the previous page's last item again.
    void setRepeatAcrossPages(bool repeat) { m_repeat = repeat; }
    // A count announced other than the true one (-1: the true one).
    void setAnnouncedCount(qint64 count) { m_announcedCount = count; }

    // What the next requests get, one fault each, in the order queued.
    struct Fault {
        enum class Kind {
            Normal,          // the true answer, as without a fault
            TooManyRequests, // 429, with `text` as Retry-After when not empty
            ServerError,     // 500
            Status,          // the status in `text` ("503", "403"...) with the body the gazette's
                             // servers give it (403: its content network's refusal of the country)
            Unprocessable,   // 422 with a JSON message
            Truncated,       // the true answer's first half, its full length announced, then closed
            Cut,             // the connection closed without an answer
            Silent,          // no answer, the connection kept open
            Answer,          // 200 with `text` as the body
            Raw,             // 200 with `text` as the body, no length announced, then closed
            Huge,            // 200 announcing a body of a gigabyte, its first bytes sent
        } kind;
        QByteArray text = {};
    };
    void queue(const Fault& fault) { m_faults.append(fault); }

    // The query of every request received, in order.
    QList<QUrlQuery> requests() const;
    void clearRequests() { m_service.clearRequests(); }

  private:
    TestWebService::Response answer(const TestWebService::Request& request);
    QByteArray page(const QUrlQuery& query) const;

    TestWebService m_service;
    QJsonArray m_items;
    Filter m_filter = Filter::Exact;
    int m_pageSize = 0;
    bool m_repeat = false;
    qint64 m_announcedCount = -1;
    QList<Fault> m_faults;
};
