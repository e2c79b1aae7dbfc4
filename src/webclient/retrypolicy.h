#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>

// How a client of a public web service meets a request that did not come back whole: the
// failures that pass with time are asked again after a wait, the rest end the request at once.
//  - 429 Too Many Requests: after the wait its Retry-After asks (seconds or an HTTP date), a
//    minute when it says nothing usable; a wait longer than the longest honoured is given up.
//  - 500, 502, 503 and 504, a request that timed out and a connection cut before the answer was
//    whole: after growing waits, 2, 4, 8, 16, 32 seconds.
//  - Anything else (an answer, or a failure no wait mends): never retried.
// At most `maxRetries` in a row for one request; an answer that came resets the count.
class RetryPolicy {
  public:
    struct Limits {
        int maxRetries = 5;
        int firstWait = 2;     // seconds before the first retry of a 5xx, a timeout or a cut
        int longestWait = 300; // seconds; a 429 asking longer is given up
        int unsaidWait = 60;   // a 429 whose Retry-After says nothing usable
    };

    enum class Failure {
        None,            // the answer came
        TooManyRequests, // 429
        ServerBusy,      // 500, 502, 503, 504
        TimedOut,        // nothing received for too long
        Cut,             // the connection closed before the answer was whole
        Final,           // anything else: not mended by waiting
    };
    // The failure of a finished request: its transport error (a timeout given by the request's
    // transfer timeout is Qt's OperationCanceledError; the caller tells its own cancelling
    // apart) and its HTTP status (0 when none came).
    static Failure classify(QNetworkReply::NetworkError error, int httpStatus);
    // The seconds a Retry-After asks for, clamped to a day; -1 when it says nothing usable.
    static int retryAfterSeconds(const QByteArray& value, const QDateTime& nowUtc);

    enum class Verdict {
        Done,         // the answer came
        Retry,        // ask again after `seconds`
        WaitTooLong,  // a 429 asks for `seconds`, more than the longest wait
        TooManyTimes, // failed `attempts` times in a row
        Final,        // a failure no wait mends
    };
    struct Decision {
        Verdict verdict = Verdict::Done;
        int seconds = 0;
        int attempts = 0;
    };

    RetryPolicy();
    explicit RetryPolicy(Limits limits);
    // After each finished request of the same piece of work; `retryAfter` is what its
    // Retry-After asked for (-1: nothing).
    Decision after(Failure failure, int retryAfter = -1);
    // A new piece of work begins.
    void reset() { m_retries = 0; }
    const Limits& limits() const { return m_limits; }

  private:
    Limits m_limits;
    int m_retries = 0;
};
