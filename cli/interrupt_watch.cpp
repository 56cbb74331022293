/*
 * Routes SIGINT and SIGTERM to the watch's cancel token through a global atomic pointer. The
 * constructor sets the pointer before installing the handlers, and the destructor clears it after
 * restoring the defaults.
 */
#include "interrupt_watch.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<TCancelToken*> watched{nullptr};
static_assert(std::atomic<TCancelToken*>::is_always_lock_free);

extern "C" void NoteInterrupt(int) {
    TCancelToken* token = watched.load();
    if (token != nullptr) token->CancelFromSignal();
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

TInterruptWatch::TInterruptWatch() {
    watched.store(&token_);
    Handle(SIGINT, NoteInterrupt);
    Handle(SIGTERM, NoteInterrupt);
}

TInterruptWatch::~TInterruptWatch() {
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    watched.store(nullptr);
}
