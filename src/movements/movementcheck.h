#pragma once

#include "common/clock.h"
#include "datajudclient.h"
#include "movementstore.h"
#include "storage/database.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

// What a check of the cases' movements did.
struct MovementCheckResult {
    DatajudRun::Outcome outcome = DatajudRun::Outcome::Failed;
    QString failure;            // when failed: one sentence in Portuguese, then the detail
    int records = 0;            // records asked for
    int cases = 0;              // case numbers asked (records sharing a number are asked once)
    int answered = 0;           // cases whose answer came and was stored
    int skipped = 0;            // records without a number that can be asked
    QStringList skippedReasons; // a few of them, "Código 12: why"
    QList<CaseFailure> failed;  // cases left for the next check
    int added = 0;              // new movements
    int earlier = 0;            // movements of cases asked for the first time, stored as seen
    int otherNumbers = 0;
    int setAside = 0; // movements and hits not well formed, set aside with their cases
    int requests = 0;
    qint64 elapsedMs = 0;

    bool completed() const { return outcome == DatajudRun::Outcome::Completed; }
    // One paragraph for the user: what came, what was skipped, what failed.
    QString summary() const;
};
Q_DECLARE_METATYPE(MovementCheckResult)

// A check of the cases' movements: every record with a case number (or the records given),
// each number asked of DataJud once through DatajudClient, each answer stored in the base as
// it comes (one transaction per case), and the cases that failed marked with why. Runs on the
// caller's event loop; cancelled, what was stored stays.
class MovementCheck : public QObject {
    Q_OBJECT
  public:
    explicit MovementCheck(QObject* parent = nullptr);

    DatajudClient& client() { return m_client; }
    void setClock(const Clock& clock) { m_clock = clock; }

    // Plans and starts a check of the base; false while another runs. Throws AppError when
    // the base cannot be read.
    bool start(const Database& db, const QList<qint64>& only = {});
    void cancel() { m_client.cancel(); }
    bool busy() const { return m_client.busy(); }

  signals:
    // Cases asked so far, of `total`.
    void progress(int done, int total);
    void waiting(int seconds, const QString& why);
    void finished(const MovementCheckResult& result);

  private:
    void answered(const CaseAnswer& answer);
    void runFinished(const DatajudRun& run);

    DatajudClient m_client;
    Clock m_clock;
    Database m_db;
    MovementStore::Plan m_plan;
    MovementCheckResult m_result;
    QString m_storeFailure;
    QElapsedTimer m_elapsed;
};
