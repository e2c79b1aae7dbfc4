#include "retrypolicy.h"

#include <QString>
#include <algorithm>

namespace {

constexpr qint64 kDay = 24 * 3600;

} // namespace

RetryPolicy::RetryPolicy() = default;

RetryPolicy::RetryPolicy(Limits limits) : m_limits(limits) {}

RetryPolicy::Failure RetryPolicy::classify(QNetworkReply::NetworkError error, int httpStatus) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return Failure::TimedOut;
    case QNetworkReply::RemoteHostClosedError:
        return Failure::Cut;
    default:
        break;
    }
    // Qt gives an HTTP error status as a content or server error: the status tells.
    const bool transport = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (transport)
        return Failure::Final;
    switch (httpStatus) {
    case 429:
        return Failure::TooManyRequests;
    case 500:
    case 502:
    case 503:
    case 504:
        return Failure::ServerBusy;
    default:
        break;
    }
    if (error == QNetworkReply::NoError && httpStatus >= 200 && httpStatus < 300)
        return Failure::None;
    return Failure::Final;
}

int RetryPolicy::retryAfterSeconds(const QByteArray& value, const QDateTime& nowUtc) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = text.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : int(std::min(seconds, kDay));
    // Qt reads the zone of an HTTP date as a number only.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT")))
        date.replace(date.size() - 3, 3, QStringLiteral("+0000"));
    const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!when.isValid())
        return -1;
    return int(std::clamp<qint64>(nowUtc.secsTo(when), 0, kDay));
}

RetryPolicy::Decision RetryPolicy::after(Failure failure, int retryAfter) {
    switch (failure) {
    case Failure::None:
        m_retries = 0;
        return {Verdict::Done};
    case Failure::Final:
        return {Verdict::Final};
    case Failure::TooManyRequests:
    case Failure::ServerBusy:
    case Failure::TimedOut:
    case Failure::Cut:
        break;
    }
    int seconds = 0;
    if (failure == Failure::TooManyRequests) {
        seconds = retryAfter < 0 ? m_limits.unsaidWait : retryAfter;
        if (seconds > m_limits.longestWait)
            return {Verdict::WaitTooLong, seconds, m_retries + 1};
    } else {
        seconds = std::min(m_limits.longestWait, m_limits.firstWait << std::min(m_retries, 16));
    }
    if (++m_retries > m_limits.maxRetries)
        return {Verdict::TooManyTimes, 0, m_retries};
    return {Verdict::Retry, seconds, m_retries};
}
