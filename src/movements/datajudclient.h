#pragma once

#include "datajudsettings.h"
#include "movement.h"
#include "webclient/webserviceclient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// One case to ask: its number's 20 digits and the aliases of the court's index, in the order
// they are tried (see CourtAlias).
struct CaseQuery {
    QString digits;
    QStringList aliases;
};

// What DataJud holds of one case: every hit for its number, one per instance. `otherNumbers`
// counts the hits for another number the index sent, left aside.
struct CaseAnswer {
    QString digits;
    QString alias; // the alias that answered
    QList<CaseHit> hits;
    int otherNumbers = 0;
    // Movements and hits not well formed, set aside, each with where and why (the first
    // kMaxSetAside of them, then how many more).
    QStringList setAside = {};
    int setAsideTotal = 0;
    static constexpr int kMaxSetAside = 200;
};

// A case whose answer did not come: it is asked again next time.
struct CaseFailure {
    QString digits;
    QString failure; // one sentence in Portuguese, then on a second line the detail
};

// A check's end. Completed: every case was asked, though some may have failed. Failed: it
// ended before, for a reason no case could mend (the key refused, DataJud out of reach).
struct DatajudRun {
    enum class Outcome { Completed, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString failure;
    int cases = 0;    // asked for
    int answered = 0; // whose every page came
    QList<CaseFailure> failed;
    int requests = 0; // made, those asked again included

    bool completed() const { return outcome == Outcome::Completed; }
};

Q_DECLARE_METATYPE(CaseAnswer)
Q_DECLARE_METATYPE(DatajudRun)

// The client of DataJud's public API: POST {address}/api_publica_{alias}/_search with the
// header "Authorization: APIKey {key}" and a query on numeroProcesso, one case after another,
// one request at a time and never two within the interval datajud.ini sets, page after page
// with size and search_after, through the one client of public services (WebServiceClient). A
// request that fails in a way that passes (429, 5xx, a timeout, a cut connection, an answer the
// index says is partial) is asked again; a case that still fails is left for the next check,
// and the check goes on. A refused key (401) or access (403), DataJud out of reach or DataJud
// failing case after case ends the check. An unknown alias (404) tries
// the court's next alias, then leaves the case. Runs on the caller's event loop: answered()
// for every case whose pages all came, progress() after each case, waiting() before a wait,
// finished() once for every check started.
class DatajudClient : public QObject {
    Q_OBJECT
  public:
    explicit DatajudClient(QObject* parent = nullptr);
    ~DatajudClient() override;

    void setSettings(const DatajudSettings& settings) {
        m_settings = settings;
        m_web.setInterval(settings.intervalMs);
    }
    const DatajudSettings& settings() const { return m_settings; }
    // Milliseconds a request may go without receiving anything; DataJud may take 40 s.
    void setTimeout(int milliseconds) { m_web.setTimeout(milliseconds); }
    // How many milliseconds are waited when a wait of `seconds` is due; tests make it short.
    using Wait = WebServiceClient::Wait;
    void setWait(Wait wait) { m_web.setWait(std::move(wait)); }

    // Starts a check; false (and nothing started) while another runs.
    bool check(const QList<CaseQuery>& cases);
    // Ends the check running, which finishes as cancelled.
    void cancel();
    bool busy() const { return m_running; }

    // The hits asked per page, and the most pages one case may take.
    static constexpr int kPageSize = 10;
    static constexpr int kMaxPages = 20;
    static constexpr int kDefaultTimeout = 120000;

  signals:
    void answered(const CaseAnswer& answer);
    void progress(int done, int total);
    void waiting(int seconds, const QString& why);
    void finished(const DatajudRun& run);

  private:
    void startCase();
    void request();
    QByteArray queryBody() const;
    void serviceAnswered(const WebAnswer& answer);
    void refused(const WebAnswer& answer);
    // False when the index says the answer is partial.
    bool pageArrived(const QByteArray& body);
    QString where() const;
    void caseDone();
    void caseFailed(const QString& failure);
    void fail(const QString& failure);
    void finish(DatajudRun::Outcome outcome, const QString& failure = {});

    WebServiceClient m_web;
    DatajudSettings m_settings;

    bool m_running = false;
    int m_generation = 0;
    QList<CaseQuery> m_cases;
    qsizetype m_case = 0;
    int m_alias = 0;
    int m_page = 0;
    QJsonArray m_after;
    CaseAnswer m_answer;
    QSet<QString> m_hitIds;
    DatajudRun m_run;
};
