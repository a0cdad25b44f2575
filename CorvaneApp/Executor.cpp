#include "CorvaneApp/Executor.hpp"

#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <system_error>
#include <thread>

namespace corvane {

// Where workers hand their deliveries to the GUI thread. A detached job may finish after
// the executor is gone: it finds the relay's object cleared then, and its delivery is dropped.
struct ThreadPoolExecutor::Relay {
    std::mutex mutex;
    std::unique_ptr<QObject> object = std::make_unique<QObject>();

    void deliver(const QPointer<QObject>& guard, std::shared_ptr<Executor::Delivery> delivery)
    {
        const std::lock_guard lock(mutex);
        if (!object)
            return;
        QMetaObject::invokeMethod(
            object.get(),
            [guard, delivery] {
                if (guard)
                    (*delivery)();
            },
            Qt::QueuedConnection);
    }
};

// Up to `most` threads of their own, each taking the next waiting job once its own is done.
struct ThreadPoolExecutor::DetachedLane {
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    int running = 0;
    int most = 1;

    // False when no thread could be had for it: it is the caller's then.
    static bool start(const std::shared_ptr<DetachedLane>& lane, std::function<void()>& work)
    {
        {
            const std::lock_guard lock(lane->mutex);
            if (lane->running >= lane->most) {
                lane->waiting.push_back(std::move(work));
                return true;
            }
            ++lane->running;
        }
        try {
            std::thread([lane, first = work]() mutable { lane->runFrom(std::move(first)); }).detach();
            return true;
        } catch (const std::system_error&) {
            const std::lock_guard lock(lane->mutex);
            --lane->running;
            return false;
        }
    }

    void runFrom(std::function<void()> work)
    {
        for (;;) {
            work();
            const std::lock_guard lock(mutex);
            if (waiting.empty()) {
                --running;
                return;
            }
            work = std::move(waiting.front());
            waiting.pop_front();
        }
    }
};

ThreadPoolExecutor::ThreadPoolExecutor(int maxThreads, int maxDetached)
    : shared_(std::make_unique<QThreadPool>()), tick_(std::make_unique<QThreadPool>()),
      relay_(std::make_shared<Relay>()), detached_(std::make_shared<DetachedLane>())
{
    detached_->most = std::max(maxDetached, 1);
    shared_->setMaxThreadCount(maxThreads);
    tick_->setMaxThreadCount(1);
    // Idle workers end soon, so a hidden app holds no spare threads between ticks.
    shared_->setExpiryTimeout(5000);
    tick_->setExpiryTimeout(5000);
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    shared_->waitForDone();
    tick_->waitForDone();
    std::unique_ptr<QObject> object;
    {
        const std::lock_guard lock(relay_->mutex);
        object = std::move(relay_->object);
    }
    // Deleting it drops the deliveries still queued to it.
}

void ThreadPoolExecutor::submit(Lane lane, QObject* receiver, Job job)
{
    QPointer<QObject> guard = receiver;
    std::function<void()> work = [relay = relay_, guard, job = std::move(job)] {
        relay->deliver(guard, std::make_shared<Delivery>(job()));
    };
    // With no thread to be had, a detached job waits its turn among the shared ones instead.
    if (lane == Lane::detached && DetachedLane::start(detached_, work))
        return;
    (lane == Lane::tick ? *tick_ : *shared_).start(std::move(work));
}

} // namespace corvane
