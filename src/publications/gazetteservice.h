#pragma once

#include "common/clock.h"
#include "common/programfolders.h"
#include "gazetteclient.h"
#include "officelawyers.h"
#include "publicationstore.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <optional>

class Connection;

// The office's publications fetched from the gazette by the program, whether or not
// "Publicações" was ever opened: the station's own fetch shortly after start and every few hours
// (a preference kept in publicacoes.ini), and the fetches the user asks for there; one at a time,
// what came stored in one transaction. The station's own fetch says what it has to say in one
// line (said()), never in a box; the window shows the fetch running and what the last one did.
class GazetteService : public QObject {
    Q_OBJECT
  public:
    // The publications are stored in the base open on `connection`; the period asked by default
    // and the day a publication is stored follow `clock`.
    GazetteService(const ProgramFolders& folders, const Clock& clock, Connection* connection,
                   QObject* parent = nullptr);

    // A fetch the user asked for that cannot start, said in a sentence (no lawyer, a bad period).
    class Refused : public AppError {
      public:
        using AppError::AppError;
    };

    // At start: the preference read and, when on, a fetch shortly after and every few hours.
    // Throws AppError when the preference cannot be read.
    void startUp();
    bool automatic() const { return m_isAutomatic; }
    // The station's own fetch turned on or off, the choice kept. Throws AppError when it cannot
    // be kept.
    void setAutomatic(bool on);
    // The station's own fetch, of the period the lawyers' last fetches leave.
    void fetchAutomatically();
    // A fetch the user asks for, of the period given; false when one is running (the user then
    // waits for it). Throws Refused, or AppError (the base, the gazette's address).
    bool fetch(QDate from, QDate to);
    void cancel() { m_client->cancel(); }
    bool busy() const { return m_client->busy(); }
    // The period asked by default: from the day after the lawyers' last complete fetch to today.
    OfficeLawyers::Period defaultPeriod() const;

    struct Finished {
        GazetteFetch fetch;
        bool automatic = false;
        std::optional<PublicationStore::Stored> stored; // none when nothing was stored
        QString storeFailure;                           // why what came was not stored
        QString line;                                   // what it did, in one line
    };
    // What the last fetch did, in one line; empty before the first.
    QString lastLine() const { return m_lastLine; }

    // How many of each state a store made, as the lists show them, its source named first.
    static QString storedSummary(const PublicationStore::Stored& stored, const QString& source);
    static QString cancelledWithDeadlineText(const QList<qint64>& ids);
    static QString lawyerNames(const QList<LawyerFailure>& failures);

    GazetteClient* client() const { return m_client; }
    QTimer* automaticTimer() { return &m_automatic; }
    QTimer* startTimer() { return &m_startFetch; }
    static constexpr int kAutomaticHours = 4;
    static constexpr int kStartDelay = 10000; // ms after start-up

  signals:
    void started(bool automatic, QDate from, QDate to);
    void progress(const GazetteProgress& progress);
    void waiting(int seconds, const QString& why);
    void finished(const GazetteService::Finished& finished);
    // What the station's own fetch has to say, one line for the status bar; empty: nothing.
    void said(const QString& line);

  private:
    void start(bool automatic, QDate from, QDate to, const QList<OfficeLawyer>& lawyers, const QUrl& address);
    void fetched(const GazetteFetch& fetch);
    std::optional<PublicationStore::Stored> store(const GazetteFetch& fetch, QString& failure);
    QString lineOf(const Finished& finished) const;
    void say(const QString& line);

    const ProgramFolders& m_folders;
    const Clock m_clock;
    Connection* m_connection;
    GazetteClient* m_client;
    QTimer m_automatic;
    QTimer m_startFetch;
    bool m_isAutomatic = true;
    bool m_running = false;
    bool m_runningIsAutomatic = false;
    QString m_lastLine;
};

Q_DECLARE_METATYPE(GazetteService::Finished)
