#pragma once

#include "gazetteparser.h"
#include "publication.h"
#include "webclient/webserviceclient.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>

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

// A lawyer of the fetch whose pages did not all come: their period is asked again next time.
struct LawyerFailure {
    OfficeLawyer lawyer;
    QString failure; // one sentence in Portuguese, then on a second line the detail
};

// A fetch's end. Completed: every lawyer was asked, though some may have failed
// (`failedLawyers`). Failed: it ended before, for a reason no lawyer's page could mend (the
// gazette refuses this computer or cannot be reached, the query cannot be asked), said in
// `failure`. Unless cancelled, what came is given: the lawyers whose every page came are done
// for the period.
struct GazetteFetch {
    enum class Outcome { Completed, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    // When failed: one sentence in Portuguese, then on a second line the detail.
    QString failure;
    QDate from;
    QDate to;
    // Every communication received, each once, in the order they came: the office's and those
    // set aside (see PublicationCollector); empty when cancelled.
    QList<Publication> publications;
    ReceivedCounts received;
    QList<OabRegistration> completedLawyers;
    QList<LawyerFailure> failedLawyers;
    int requests = 0; // requests made, those asked again included

    bool completed() const { return outcome == Outcome::Completed; }
};

Q_DECLARE_METATYPE(GazetteProgress)
Q_DECLARE_METATYPE(GazetteFetch)

// The client of the gazette's public Comunica API (GET /api/v1/comunicacao): one request at a
// time, lawyer after lawyer, page after page until a page comes empty, or short once the count
// the gazette announces is reached (the count may be short of the truth), through the one client
// of public services (WebServiceClient): a request that fails in a way that passes is asked
// again; a page that still fails ends that lawyer's fetch, and the fetch goes on with the next.
// A refusal of this computer (401, 403), a wrong address (404), a gazette out of reach or one
// that keeps failing ends the fetch.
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
    void setTimeout(int milliseconds) { m_web.setTimeout(milliseconds); }
    // How many milliseconds are actually waited when a wait of `seconds` is due; tests make the
    // wait short.
    using Wait = WebServiceClient::Wait;
    void setWait(Wait wait) { m_web.setWait(std::move(wait)); }

    // Starts a fetch; false (and nothing started) while another runs.
    bool fetch(const GazetteQuery& query);
    // Ends the fetch running, which finishes as cancelled.
    void cancel();
    bool busy() const { return m_running; }

    // The most times a request is asked again in a row, and the longest wait honoured, in
    // seconds.
    static constexpr int kMaxWaits = 5;
    static constexpr int kMaxWaitSeconds = 300;
    static constexpr int kDefaultWaitSeconds = 60;

  signals:
    void progress(const GazetteProgress& progress);
    // A wait of `seconds` before asking again, and why, in a sentence.
    void waiting(int seconds, const QString& why);
    void finished(const GazetteFetch& fetch);

  private:
    QString problemWith(const GazetteQuery& query) const;
    void startLawyer();
    void request();
    void serviceAnswered(const WebAnswer& answer);
    void pageArrived(const QByteArray& body);
    QString where() const;
    void refused(const WebAnswer& answer);
    void lawyerFailed(const QString& failure);
    void fail(const QString& failure);
    void finish(GazetteFetch::Outcome outcome, const QString& failure = {});

    WebServiceClient m_web;
    QUrl m_address;

    bool m_running = false;
    int m_generation = 0; // which fetch a queued start belongs to
    GazetteQuery m_query;
    std::unique_ptr<PublicationCollector> m_collector;
    QList<OabRegistration> m_completed;
    QList<LawyerFailure> m_failed;
    int m_requests = 0;
    int m_lawyer = 0;
    int m_page = 0;
    int m_idlePages = 0;
    qint64 m_count = 0;
    QSet<qint64> m_lawyerIds;
};
