#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// SIGINT and SIGTERM for as long as it lives. The handler only notes the signal and wakes
// the event loop through a pipe, so Interrupted is raised from the loop, never inside a
// transfer's step; code that blocks the loop (a send) asks Requested between bytes.
// The handlers interrupt blocking system calls (no SA_RESTART), so a wait notices soon.
class TInterruptWatch : public QObject {
    Q_OBJECT
  public:
    TInterruptWatch();
    ~TInterruptWatch() override;
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    static bool Requested();

  signals:
    void Interrupted();

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};
