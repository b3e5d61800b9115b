/*
 * Runs the per-row server calls of an import step on worker threads, each of which owns one
 * connection copied from the run's. Submit queues a row's calls under the mutex and numbers the
 * rows in order. Wait blocks the home thread in a nested event loop until a worker posts a
 * wake-up. After any failure, rows taken off the queue later are marked Dropped instead of run.
 * The destructor sets the stop flag, wakes every worker and joins them.
 */
#include "RemoteCallPool.h"

#include "BackOfficeConnection.h"

#include <QEventLoop>
#include <QThread>

// m_receiver is built here too, so it belongs to this thread, and the workers' queued wake-ups run
// here.
TRemoteCallPool::TRemoteCallPool(const TBackOfficeConnection &runConnection, int connections)
    : m_home(QThread::currentThread())
{
    for (int i = 0; i < connections; ++i) {
        // Made here, used only by its thread: its socket is made there when it connects.
        m_connections.push_back(std::make_unique<TBackOfficeConnection>());
        m_connections.back()->CopySettings(runConnection);
        m_threads.emplace_back(QThread::create([this, i] { work(*m_connections[size_t(i)]); }));
        m_threads.back()->start();
    }
}

TRemoteCallPool::~TRemoteCallPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // Every idle worker must see the flag. Workers keep draining the queue, marking rows Dropped,
    // and close their connection before wait returns.
    m_queued.notify_all();
    for (const std::unique_ptr<QThread> &thread : m_threads)
        thread->wait();
}

int TRemoteCallPool::Submit(TCalls calls)
{
    int row = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        row = int(m_states.size());
        m_states.push_back(TState::Queued);
        m_queue.emplace_back(row, std::move(calls));
    }
    m_queued.notify_one();
    return row;
}

// Loops because a wake-up may be for another row: after each one the state is looked at again
// under the mutex.
void TRemoteCallPool::Wait(int row)
{
    for (;;) {
        QEventLoop loop;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const TState state = m_states.at(size_t(row));
            if (state == TState::Done)
                return;
            if (state == TState::Failed)
                std::rethrow_exception(m_failures.at(row));
            // The map is keyed by row, so a dropped row rethrows what the lowest-numbered failed
            // row threw.
            if (state == TState::Dropped)
                std::rethrow_exception(m_failures.begin()->second);
            m_waiting = &loop;
        }
        // A wake-up posted after the look above is delivered inside this loop.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_waiting = nullptr;
    }
}

void TRemoteCallPool::wake()
{
    // Queued onto m_receiver, so the quit runs in the home thread, the one that set m_waiting.
    QMetaObject::invokeMethod(&m_receiver, [this] {
        if (m_waiting)
            m_waiting->quit();
    }, Qt::QueuedConnection);
}

void TRemoteCallPool::work(TBackOfficeConnection &connection)
{
    for (;;) {
        std::pair<int, TCalls> next;
        bool make = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Leaves only on an empty queue, so after a stop the entries still queued are each
            // taken and marked Dropped.
            m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            // No calls start once a stop is asked or any row has failed.
            make = !m_stopping && m_failures.empty();
            if (!make)
                m_states[size_t(next.first)] = TState::Dropped;
        }
        if (make) {
            std::exception_ptr failure;
            try {
                if (!connection.Connected())
                    connection.Open();
                next.second(connection);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_states[size_t(next.first)] = failure ? TState::Failed : TState::Done;
            if (failure)
                m_failures.emplace(next.first, failure);
        }
        // Sent for dropped rows too, so a waiter blocked on them re-reads their state.
        wake();
    }
    connection.Close();
}
