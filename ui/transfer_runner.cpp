/*
 * Runs jobs on a worker object moved to a thread of its own. Start queues a job to the worker and
 * queues its end back to this object's thread, while RunAndWait blocks until a step has run there.
 * Exceptions are caught on the worker and handed back to the caller.
 */
#include "transfer_runner.h"

#include <utility>

TTransferRunner::TTransferRunner(QObject* parent) : QObject(parent), worker_(new QObject) {
    thread_.setObjectName("Transfers");
    worker_->moveToThread(&thread_);
    // The worker lives on the thread, so it is deleted there once the thread's loop has finished.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

TTransferRunner::~TTransferRunner() {
    thread_.quit();
    thread_.wait();
}

void TTransferRunner::Start(std::function<void()> job,
                            std::function<void(std::exception_ptr)> ended) {
    running_ = true;
    QMetaObject::invokeMethod(
        worker_,
        [this, job = std::move(job), ended = std::move(ended)] {
            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            // Queued behind everything the job showed, so the window has seen it all.
            QMetaObject::invokeMethod(
                this,
                [this, ended, error] {
                    running_ = false;
                    ended(error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TTransferRunner::RunAndWait(const std::function<void()>& step) {
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        worker_,
        [&] {
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    // The step has finished by now, because the blocking call waits for it.
    if (error) std::rethrow_exception(error);
}
