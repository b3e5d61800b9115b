#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QEventLoop;
class QThread;
class TBackOfficeConnection;

// The server calls an import step makes for each row, spread over extra connections,
// each with a session of its own and its own thread, so that a step need not wait for
// one row's replies before asking for the next row's. Only calls that depend on no
// setter of the run's session belong here. Rows are numbered in the order they are
// submitted and waited for in that order; the local database is never touched here.
class TRemoteCallPool
{
public:
    // The calls of one row, in their order, on the connection given.
    using TCalls = std::function<void(TBackOfficeConnection &connection)>;

    // Extra connections with the settings of the run's connection; opened when
    // first needed.
    TRemoteCallPool(const TBackOfficeConnection &runConnection, int connections);
    // Waits for the calls in flight, drops those not started and ends every session
    // opened, also when leaving by an exception.
    ~TRemoteCallPool();
    TRemoteCallPool(const TRemoteCallPool &) = delete;
    TRemoteCallPool &operator=(const TRemoteCallPool &) = delete;

    int Connections() const { return int(m_threads.size()); }
    // Queues the calls of the next row and returns its number. After a failure the
    // calls of later rows are not made.
    int Submit(TCalls calls);
    // Blocks, windows repainting, until the calls of that row are done; throws what
    // they threw, or for a row whose calls were dropped what the failed row threw.
    void Wait(int row);
    // The thread that submits and to which results belong.
    QThread *Home() const { return m_home; }

private:
    enum class TState { Queued, Done, Failed, Dropped };

    void work(TBackOfficeConnection &connection);
    void wake();

    QThread *m_home;
    QObject m_receiver; // lives in the home thread: the workers' wake-ups arrive there
    QEventLoop *m_waiting = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::pair<int, TCalls>> m_queue;
    std::vector<TState> m_states;
    std::map<int, std::exception_ptr> m_failures; // by row
    bool m_stopping = false;
    std::vector<std::unique_ptr<TBackOfficeConnection>> m_connections;
    std::vector<std::unique_ptr<QThread>> m_threads; // one per connection
};
