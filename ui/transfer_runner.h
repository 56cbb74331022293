#pragma once

#include <QObject>
#include <QThread>
#include <exception>
#include <functional>

// Runs the window's transfers one at a time on a thread of their own, so the window stays
// live while a transfer blocks on the port. The port belongs to that thread: everything
// that opens, uses or closes it runs there. What a transfer shows reaches the window through
// queued calls (TWindowThreadView); its end is handed back on the window's thread.
class TTransferRunner : public QObject {
    Q_OBJECT
  public:
    explicit TTransferRunner(QObject* parent = nullptr);
    // Waits for the transfer that runs: stop it first.
    ~TTransferRunner() override;
    TTransferRunner(const TTransferRunner&) = delete;
    TTransferRunner& operator=(const TTransferRunner&) = delete;

    // Starts job on the transfers' thread; ended then runs on this object's thread with what
    // the job threw, if anything.
    void Start(std::function<void()> job, std::function<void(std::exception_ptr)> ended);
    // Runs a short step on the transfers' thread (after a transfer that runs) and waits for
    // it; what it throws is thrown here.
    void RunAndWait(const std::function<void()>& step);
    bool Running() const { return running_; }

  private:
    QThread thread_;
    QObject* worker_;  // lives on thread_; jobs are queued to it
    bool running_ = false;
};
