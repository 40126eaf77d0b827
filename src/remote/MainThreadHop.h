// Runs a piece of work on the main thread for the server thread and waits for its result: a
// blocking queued call that can be called off. Once closed (at quit), every waiting call and
// every later one returns at once without a result, so a main thread that has stopped running
// its event loop never leaves the server thread stuck, and the main thread never waits for
// the server thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>

class MainThreadHop {
public:
    // `context` lives on the main thread and longer than every call.
    explicit MainThreadHop(QObject *context) : m_context(context), m_shared(std::make_shared<Shared>()) {}

    // The work's result, or none when the hop was closed before the work was done. Directly,
    // when called on the main thread.
    template <typename T> std::optional<T> run(std::function<T()> work)
    {
        if (QThread::currentThread() == m_context->thread())
            return work();
        auto call = std::make_shared<Call<T>>();
        std::shared_ptr<Shared> shared = m_shared;
        QMetaObject::invokeMethod(
            m_context,
            [shared, call, work = std::move(work)] {
                if (shared->isClosed())
                    return;
                T result = work();
                QMutexLocker lock(&shared->mutex);
                call->result = std::move(result);
                shared->done.wakeAll();
            },
            Qt::QueuedConnection);
        QMutexLocker lock(&shared->mutex);
        while (!call->result && !shared->closed)
            shared->done.wait(&shared->mutex);
        return std::move(call->result);
    }

    // Any thread; for good.
    void close()
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->closed = true;
        m_shared->done.wakeAll();
    }

private:
    struct Shared {
        QMutex mutex;
        QWaitCondition done;
        bool closed = false;

        bool isClosed()
        {
            QMutexLocker lock(&mutex);
            return closed;
        }
    };
    template <typename T> struct Call {
        std::optional<T> result;
    };

    QObject *m_context;
    std::shared_ptr<Shared> m_shared;
};
