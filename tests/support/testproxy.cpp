#include "testproxy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtEndian>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The requests a program may send before its startup message, each of eight bytes.
constexpr quint32 kCancelRequest = 80877102;
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssRequest = 80877104;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The SQL of a simple query ('Q') or of a statement prepared ('P'), whole message given.
QByteArray queryOf(const QByteArray& message) {
    const char type = message.at(0);
    qsizetype at = 5;
    if (type == 'P')
        at = message.indexOf('\0', at) + 1; // past the statement's name
    else if (type != 'Q')
        return {};
    if (at <= 0 || at >= message.size())
        return {};
    const qsizetype end = message.indexOf('\0', at);
    return message.mid(at, end < 0 ? -1 : end - at);
}

bool isCommit(const QByteArray& message) {
    return queryOf(message).trimmed().toUpper().startsWith("COMMIT");
}

// Whether the server's messages hold its ReadyForQuery: the answer is complete.
bool answerComplete(const QByteArray& bytes) {
    for (qsizetype at = 0; at + 5 <= bytes.size();) {
        if (bytes.at(at) == 'Z')
            return true;
        at += 1 + static_cast<qsizetype>(bigEndian32(bytes, at + 1));
    }
    return false;
}

} // namespace

struct TestProxy::Session {
    int client = -1;
    int server = -1;
    QByteArray fromClient; // read from the program, not yet whole messages
    bool startup = true;   // before the startup message, messages have no type byte
    bool inCommit = false; // forwarding the COMMIT's messages up to its Sync
    bool awaitingAnswer = false;
    bool answerPasses = false;     // the COMMIT's answer reaches the program...
    bool cutAtNextMessage = false; // ... and the program's next message is cut
    QByteArray answer;
    QElapsedTimer awaiting;

    void close() {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
        client = server = -1;
    }
};

TestProxy::TestProxy(quint16 serverPort) : m_serverPort(serverPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("the test's proxy cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("the test's proxy cannot make its pipe");
    m_thread = std::thread([this] { run(); });
}

TestProxy::~TestProxy() {
    m_stop = true;
    [[maybe_unused]] const ssize_t woken = ::write(m_wake[1], "x", 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TestProxy::cutAtNextCommit(Cut cut, std::function<void()> beforeCut) {
    {
        const std::lock_guard<std::mutex> locked(m_actionLock);
        m_beforeCut = std::move(beforeCut);
    }
    m_cutMade = false;
    m_armed = 1 + static_cast<int>(cut);
}

void TestProxy::dropAll() {
    m_dropAll = true;
    [[maybe_unused]] const ssize_t woken = ::write(m_wake[1], "x", 1);
}

void TestProxy::run() {
    std::vector<Session> sessions;
    const auto connectToServer = [this] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_serverPort);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    const auto cut = [this](Session& session) {
        std::function<void()> action;
        {
            const std::lock_guard<std::mutex> locked(m_actionLock);
            action = std::exchange(m_beforeCut, {});
        }
        if (action)
            action();
        m_cutMade = true;
        session.close();
    };
    // Forwards the program's whole messages, watching for the COMMIT to cut at.
    const auto forwardFromClient = [this, cut](Session& session) {
        for (;;) {
            QByteArray& pending = session.fromClient;
            if (session.startup) {
                if (pending.size() < 8 || pending.size() < static_cast<qsizetype>(bigEndian32(pending, 0)))
                    return;
                const qsizetype size = bigEndian32(pending, 0);
                const quint32 code = bigEndian32(pending, 4);
                session.startup = code == kSslRequest || code == kGssRequest || code == kCancelRequest;
                if (!writeAll(session.server, pending.constData(), size))
                    return session.close();
                pending.remove(0, size);
                continue;
            }
            if (pending.size() < 5 || pending.size() < 1 + static_cast<qsizetype>(bigEndian32(pending, 1)))
                return;
            const QByteArray message = pending.left(1 + bigEndian32(pending, 1));
            pending.remove(0, message.size());
            if (session.cutAtNextMessage)
                return cut(session);
            const int armed = m_armed;
            if (armed != 0 && !session.inCommit && isCommit(message)) {
                m_armed = 0;
                if (armed == 1 + static_cast<int>(Cut::BeforeCommit))
                    return cut(session);
                session.inCommit = true;
                session.answerPasses = armed == 1 + static_cast<int>(Cut::AfterCommitAnswer);
            }
            if (!writeAll(session.server, message.constData(), message.size()))
                return session.close();
            if (session.inCommit && (message.at(0) == 'S' || message.at(0) == 'Q')) {
                session.inCommit = false;
                session.awaitingAnswer = true;
                session.awaiting.start();
            }
        }
    };
    while (!m_stop) {
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Session& session : sessions) {
            watched.push_back({session.client, POLLIN, 0});
            watched.push_back({session.server, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 100);
        char drained[64];
        while (::read(m_wake[0], drained, sizeof drained) > 0) {
        }
        if (m_dropAll.exchange(false))
            for (Session& session : sessions)
                session.close();
        if (watched[0].revents & POLLIN) {
            Session session;
            session.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            session.server = session.client >= 0 && !m_refusing ? connectToServer() : -1;
            if (session.server >= 0)
                sessions.push_back(std::move(session));
            else
                session.close();
        }
        char buffer[65536];
        for (size_t i = 0; i < sessions.size() && 2 + 2 * i + 1 < watched.size(); ++i) {
            Session& session = sessions[i];
            if (session.client < 0)
                continue;
            if (watched[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(session.client, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    session.close();
                    continue;
                }
                session.fromClient.append(buffer, got);
                forwardFromClient(session);
            }
            if (session.client >= 0 && (watched[2 + 2 * i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(session.server, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    session.close();
                    continue;
                }
                if (session.awaitingAnswer && session.answerPasses) {
                    // The answer reaches the program; its next message is cut.
                    session.answer.append(buffer, got);
                    if (!writeAll(session.client, buffer, got)) {
                        session.close();
                        continue;
                    }
                    if (answerComplete(session.answer)) {
                        session.awaitingAnswer = false;
                        session.cutAtNextMessage = true;
                    }
                } else if (session.awaitingAnswer) {
                    // The server has answered the COMMIT: the answer is dropped with the connection.
                    session.answer.append(buffer, got);
                    if (answerComplete(session.answer))
                        cut(session);
                } else if (!writeAll(session.client, buffer, got)) {
                    session.close();
                }
            }
            if (session.awaitingAnswer && !session.answerPasses && session.client >= 0 &&
                session.awaiting.elapsed() > 5000)
                cut(session);
        }
        std::erase_if(sessions, [](const Session& session) { return session.client < 0; });
    }
    for (Session& session : sessions)
        session.close();
}
