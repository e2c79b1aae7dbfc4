#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A TCP proxy of a test's own on 127.0.0.1, between the program and a PostgreSQL server: it
// forwards every byte both ways, reading the program's messages as it goes, and, once armed,
// cuts the connection at the next COMMIT: right after forwarding it (the server commits, and
// its answer never reaches the program), right before (the server never gets it, and ends
// the transaction when it sees the connection gone), or once its answer has reached the
// program, at the program's next message (the read that follows a save). Before a cut, an
// action given runs on the proxy's thread, the server's side of the connection still open
// (to stop the server while the transaction is open). Connections made afterwards are
// forwarded as before. Runs on a thread of its own, stopped with the object.
class TestProxy {
  public:
    explicit TestProxy(quint16 serverPort);
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    quint16 port() const { return m_port; }

    enum class Cut { AfterCommit, BeforeCommit, AfterCommitAnswer };
    void cutAtNextCommit(Cut cut, std::function<void()> beforeCut = {});
    // Whether the cut armed last has been made.
    bool cutMade() const { return m_cutMade; }
    // Every connection dropped now, as a server that goes away (the listener stays).
    void dropAll();
    // New connections closed at once while on, as a server that cannot be reached.
    void refuseConnections(bool refuse) { m_refusing = refuse; }

  private:
    struct Session;
    void run();

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_armed{0}; // 0: none; 1 + Cut
    std::atomic<bool> m_cutMade{false};
    std::atomic<bool> m_dropAll{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_actionLock;
    std::function<void()> m_beforeCut;
    std::thread m_thread;
};
