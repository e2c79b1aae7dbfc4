// When a public service's client asks again and how long it waits: the failures that pass, the
// growing waits and Retry-After within their limits, and the failures asked no more.

#include "webclient/retrypolicy.h"

#include <QTest>

Q_DECLARE_METATYPE(RetryPolicy::Failure)
Q_DECLARE_METATYPE(RetryPolicy::Verdict)

namespace {

using Failure = RetryPolicy::Failure;
using Verdict = RetryPolicy::Verdict;

} // namespace

class TestRetryPolicy : public QObject {
    Q_OBJECT

  private slots:
    void classifies_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("200") << QNetworkReply::NoError << 200 << Failure::None;
        QTest::newRow("429") << QNetworkReply::UnknownContentError << 429 << Failure::TooManyRequests;
        for (const int status : {500, 502, 503, 504})
            QTest::addRow("%d", status)
                << QNetworkReply::InternalServerError << status << Failure::ServerBusy;
        QTest::newRow("501") << QNetworkReply::OperationNotImplementedError << 501 << Failure::Final;
        QTest::newRow("403") << QNetworkReply::ContentAccessDenied << 403 << Failure::Final;
        QTest::newRow("transfer timeout") << QNetworkReply::OperationCanceledError << 0 << Failure::TimedOut;
        QTest::newRow("connect timeout") << QNetworkReply::TimeoutError << 0 << Failure::TimedOut;
        QTest::newRow("cut") << QNetworkReply::RemoteHostClosedError << 0 << Failure::Cut;
        QTest::newRow("cut after a 503's head")
            << QNetworkReply::RemoteHostClosedError << 503 << Failure::Cut;
        QTest::newRow("no such host") << QNetworkReply::HostNotFoundError << 0 << Failure::Final;
        QTest::newRow("TLS") << QNetworkReply::SslHandshakeFailedError << 0 << Failure::Final;
    }
    void classifies() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(Failure, failure);
        QCOMPARE(RetryPolicy::classify(error, status), failure);
    }

    void readsRetryAfter() {
        const QDateTime now(QDate(2026, 9, 18), QTime(12, 0), Qt::UTC);
        QCOMPARE(RetryPolicy::retryAfterSeconds("30", now), 30);
        QCOMPARE(RetryPolicy::retryAfterSeconds(" 999999999 ", now), 24 * 3600);
        QCOMPARE(RetryPolicy::retryAfterSeconds("Fri, 18 Sep 2026 12:02:00 GMT", now), 120);
        QCOMPARE(RetryPolicy::retryAfterSeconds("Fri, 18 Sep 2026 11:00:00 GMT", now), 0);
        QCOMPARE(RetryPolicy::retryAfterSeconds("-5", now), -1);
        QCOMPARE(RetryPolicy::retryAfterSeconds("logo", now), -1);
        QCOMPARE(RetryPolicy::retryAfterSeconds("", now), -1);
    }

    // A run of failures of one request: the waits, and when it gives up.
    void decides() {
        RetryPolicy policy({3, 2, 300, 60});
        const auto decision = [&](Failure failure, int retryAfter = -1) {
            const RetryPolicy::Decision made = policy.after(failure, retryAfter);
            return QString::number(int(made.verdict)) + u':' + QString::number(made.seconds);
        };
        const auto retry = [](int seconds) {
            return QStringLiteral("%1:%2").arg(int(Verdict::Retry)).arg(seconds);
        };
        QCOMPARE(decision(Failure::ServerBusy), retry(2));
        QCOMPARE(decision(Failure::TimedOut), retry(4));
        QCOMPARE(decision(Failure::TooManyRequests, 7), retry(7));
        QCOMPARE(policy.after(Failure::Cut).verdict, Verdict::TooManyTimes);
        // An answer that came starts the count again.
        QCOMPARE(policy.after(Failure::None).verdict, Verdict::Done);
        QCOMPARE(decision(Failure::TooManyRequests), retry(60));
        QCOMPARE(policy.after(Failure::TooManyRequests, 301).verdict, Verdict::WaitTooLong);
        QCOMPARE(policy.after(Failure::Final).verdict, Verdict::Final);
        policy.reset();
        QCOMPARE(decision(Failure::Cut), retry(2));
        // The growing wait never passes the longest.
        RetryPolicy patient({20, 2, 300, 60});
        int seconds = 0;
        for (int i = 0; i < 20; ++i)
            seconds = patient.after(Failure::ServerBusy).seconds;
        QCOMPARE(seconds, 300);
    }
};

QTEST_GUILESS_MAIN(TestRetryPolicy)
#include "tst_retrypolicy.moc"
