// Keeps a receive waiting for 10 s with nothing arriving, in its job's waits on the port,
// and prints the processor time used.
#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

#include "bench_rig.h"
#include "cancel_token.h"
#include "clock.h"
#include "pty_peer.h"
#include "receive.h"
#include "temp_dir.h"

namespace {

constexpr int kSeconds = 10;

// Sums the user and system processor time of this process, turning each timeval into fractional
// seconds, so 1 s and 250000 us gives 1.25. The difference between two calls is the CPU time spent
// between them.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TTempDir dir;
    TBenchRig rig;
    TPtyPeer& peer = rig.peer;
    TTransferState& state = rig.state;
    TTransferContext& context = rig.context;
    // The master never writes here, so the receive opened on the pty's port has nothing arriving.
    StartReceive(context, {peer.PortPath(), 19200, 8192}, dir.Path("idle.snp"));

    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    TCancelToken cancel;
    // Asks for 8192 bytes that never come, with ten seconds as the limit, so the CPU figure covers
    // only this idle wait.
    ReceiveBlock(context, 8192, cancel, TAfterBlock::Drop, std::chrono::seconds(kSeconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    // receiving=1 means the receive is still open after the wait, as expected with no data.
    std::printf("idle receive: %.2f s open with nothing arriving, receiving=%d\n", wall,
                state.receiving ? 1 : 0);
    std::printf("  CPU used %.3f ms = %.4f%% of one core; target < 0.5%%\n", cpu * 1000,
                100 * cpu / wall);
    return 0;
}
