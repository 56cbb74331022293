#pragma once

#include "cancel_token.h"

// SIGINT and SIGTERM for as long as it lives: either cancels the transfer that runs, through
// the token it hands to it. The handlers interrupt blocking system calls (no SA_RESTART), so
// a wait notices soon.
class TInterruptWatch {
  public:
    TInterruptWatch();
    ~TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    TCancelToken& Token() { return token_; }
    bool Requested() const { return token_.Cancelled(); }

  private:
    TCancelToken token_;
};
