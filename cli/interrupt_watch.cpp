#include "interrupt_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {

volatile std::sig_atomic_t requested = 0;
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void NoteInterrupt(int) {
    const int saved = errno;
    requested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
    errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

TInterruptWatch::TInterruptWatch() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe");
    wakeRead = ends[0];
    wakeWrite = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(wakeRead, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (read(wakeRead, bytes, sizeof bytes) > 0) {
        }
        emit Interrupted();
    });
    Handle(SIGINT, NoteInterrupt);
    Handle(SIGTERM, NoteInterrupt);
}

TInterruptWatch::~TInterruptWatch() {
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    notifier_.reset();
    close(wakeRead);
    close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

bool TInterruptWatch::Requested() {
    return requested != 0;
}
