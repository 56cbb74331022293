#include "deadline_alarm.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>

namespace {

constexpr long kRepeatNs = 5'000'000;

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A real-time signal whose handler does nothing: its only effect is the EINTR it causes.
// Installed without SA_RESTART, so the interrupted call returns instead of resuming.
int AlarmSignal() {
    static std::once_flag installed;
    static const int number = SIGRTMIN + 2;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        if (sigaction(number, &action, nullptr) != 0) Fail("sigaction");
    });
    return number;
}

}  // namespace

TDeadlineAlarm::TDeadlineAlarm() : thread_(std::this_thread::get_id()) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = AlarmSignal();
    event._sigev_un._tid = gettid();  // glibc does not name this field
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) Fail("timer_create");
}

TDeadlineAlarm::~TDeadlineAlarm() {
    timer_delete(timer_);
}

void TDeadlineAlarm::Arm(std::chrono::milliseconds after) {
    itimerspec when{};
    when.it_value.tv_sec = after.count() / 1000;
    when.it_value.tv_nsec = (after.count() % 1000) * 1'000'000;
    when.it_interval.tv_nsec = kRepeatNs;
    if (timer_settime(timer_, 0, &when, nullptr) != 0) Fail("timer_settime");
}

void TDeadlineAlarm::Disarm() {
    const itimerspec never{};
    timer_settime(timer_, 0, &never, nullptr);
}
