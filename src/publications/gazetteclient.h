#pragma once

#include "gazetteparser.h"
#include "publication.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkReply;

// What a fetch asks the gazette: every lawyer's communications made available in the period
// (both days included).
struct GazetteQuery {
    QList<OfficeLawyer> lawyers;
    QDate from;
    QDate to;
};

// How far a fetch has gone, after each page.
struct GazetteProgress {
    int lawyer = 0;  // the lawyer being fetched, from 0
    int lawyers = 0; // how many the fetch asks for
    OabRegistration oab;
    int page = 0;        // the last page asked, from 1
    qint64 received = 0; // this lawyer's communications received so far
    qint64 count = 0;    // how many the gazette says this lawyer has in the period
    qsizetype kept = 0;  // the office's communications so far, all lawyers, each once
};

// A fetch's end: the whole list, or nothing and why.
struct GazetteFetch {
    enum class Outcome { Completed, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    // When failed: one sentence in Portuguese, then on a second line the detail.
    QString failure;
    QDate from;
    QDate to;
    // When completed: the office's communications of the period, each once, in the order
    // they came; empty otherwise.
    QList<Publication> publications;
    int strangers = 0; // communications left out because they name no lawyer of the office
    int repeated = 0;  // communications that came more than once
    int requests = 0;  // requests made, the ones answered "wait" (429) included

    bool completed() const { return outcome == Outcome::Completed; }
};

Q_DECLARE_METATYPE(GazetteProgress)
Q_DECLARE_METATYPE(GazetteFetch)

// The client of the gazette's public Comunica API (GET /api/v1/comunicacao): one request at a
// time, lawyer after lawyer, page after page until the count the gazette announces is
// reached or a page comes empty. It waits as a 429 asks (Retry-After, a minute when it says
// nothing), verifies TLS, gives up a request that takes too long, and can be cancelled.
// Everything runs in the background on the caller's event loop: progress() after each page,
// waiting() before a wait, and finished() once for every fetch started.
class GazetteClient : public QObject {
    Q_OBJECT
  public:
    static QUrl officialAddress() { return QUrl(QStringLiteral("https://comunicaapi.pje.jus.br")); }
    // The address in the first line of djen.ini in the settings folder (ending with "/"),
    // the official one when the file or the line is absent. Throws AppError when the line is
    // not an http or https address.
    static QUrl addressIn(const QString& settingsFolder);

    explicit GazetteClient(QObject* parent = nullptr);
    ~GazetteClient() override;

    void setAddress(const QUrl& address) { m_address = address; }
    QUrl address() const { return m_address; }
    // Milliseconds a request may go without receiving anything.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // How many milliseconds are actually waited when the gazette asks for `seconds`; tests make
    // the wait short.
    using Wait = std::function<int(int seconds)>;
    void setWait(Wait wait) { m_wait = std::move(wait); }

    // Starts a fetch; false (and nothing started) while another runs.
    bool fetch(const GazetteQuery& query);
    // Ends the fetch running, which finishes as cancelled.
    void cancel();
    bool busy() const { return m_running; }

    // The most requests a single 429 chain may take before the fetch gives up, and the longest
    // wait honoured, in seconds.
    static constexpr int kMaxWaits = 5;
    static constexpr int kMaxWaitSeconds = 300;
    static constexpr int kDefaultWaitSeconds = 60;

  signals:
    void progress(const GazetteProgress& progress);
    void waiting(int seconds);
    void finished(const GazetteFetch& fetch);

  private:
    QString problemWith(const GazetteQuery& query) const;
    void startLawyer();
    void request();
    void readFrom(QNetworkReply* reply);
    void replyFinished();
    void pageArrived(const QByteArray& body);
    void waitAndRetry(int seconds);
    QString where() const;
    QString failureOf(QNetworkReply* reply) const;
    void fail(const QString& failure);
    void finish(GazetteFetch::Outcome outcome, const QString& failure = {});

    QNetworkAccessManager m_network;
    QUrl m_address;
    int m_timeout = 60000;
    Wait m_wait;
    QTimer m_waitTimer;

    bool m_running = false;
    int m_generation = 0; // which fetch a queued start belongs to
    GazetteQuery m_query;
    std::unique_ptr<PublicationCollector> m_collector;
    int m_requests = 0;
    int m_lawyer = 0;
    int m_page = 0;
    int m_waits = 0;
    int m_idlePages = 0;
    qint64 m_count = 0;
    QSet<qint64> m_lawyerIds;

    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_cancelling = false;
    bool m_tooLarge = false;
};
