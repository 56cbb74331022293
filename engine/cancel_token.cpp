/*
 * Cancel sets the flag under the mutex so a Pause between its check and its wait cannot miss the
 * notify.
 */
#include "cancel_token.h"

void TCancelToken::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_.store(true);
    }
    cancelledChanged_.notify_all();
}

bool TCancelToken::Pause(std::chrono::milliseconds span) {
    std::unique_lock lock(mutex_);
    cancelledChanged_.wait_for(lock, span, [this] { return Cancelled(); });
    return KeepGoing();
}
