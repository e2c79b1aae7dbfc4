#pragma once

#include "indexseries.h"
#include "sgsreader.h"
#include "webclient/webserviceclient.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

// Where the SGS is, from indices.ini in the settings folder: its address on the first line (the
// Banco Central's own without it). Throws AppError naming the line when it is not an address.
QUrl sgsAddress(const QString& settingsFolder);

// What a fetch brought: for each series asked, the months that came, or why none did.
struct SgsFetch {
    enum class Outcome { Completed, Failed, Cancelled };
    Outcome outcome = Outcome::Completed;
    QString failure; // when failed: one sentence, then the detail on a second line
    struct Fetched {
        IndexSeries::Id id;
        QList<std::pair<QDate, qint64>> months;
    };
    QList<Fetched> fetched;
    QStringList problems; // a series that did not come, a sentence each
};
Q_DECLARE_METATYPE(SgsFetch)

// The client of the SGS through the program's one client of public services: one series after
// another, one request at a time, the failures that pass asked again; a series that fails alone
// (a 404 for a wrong number, an answer that is not the list) is said and the others go on; the
// SGS out of reach or failing series after series ends the fetch. Runs on the caller's event
// loop; finished() once for every fetch started.
class SgsClient : public QObject {
    Q_OBJECT
  public:
    explicit SgsClient(QObject* parent = nullptr);

    struct Query {
        IndexSeries::Id id;
        QDate from; // the first month asked
    };
    void setAddress(const QUrl& address) { m_address = address; }
    using Wait = WebServiceClient::Wait;
    void setWait(Wait wait) { m_web.setWait(std::move(wait)); }
    void setTimeout(int milliseconds) { m_web.setTimeout(milliseconds); }

    // Asks each series from its month to `today`; false while a fetch runs.
    bool fetch(const QList<Query>& queries, QDate today);
    void cancel();
    bool busy() const { return m_running; }

    static QUrl officialAddress() { return QUrl(QStringLiteral("https://api.bcb.gov.br")); }

  signals:
    void waiting(int seconds, const QString& why);
    void finished(const SgsFetch& fetch);

  private:
    void next();
    void answered(const WebAnswer& answer);
    void finish(SgsFetch::Outcome outcome, const QString& failure = {});

    WebServiceClient m_web;
    QUrl m_address = officialAddress();
    bool m_running = false;
    QList<Query> m_queries;
    qsizetype m_at = 0;
    QDate m_today;
    SgsFetch m_fetch;
};
