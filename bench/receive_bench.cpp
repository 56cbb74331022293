// Receives a 65535-byte block through a pseudo-terminal along the whole path (link, engine,
// file, progress) and prints the rate against the 19200-baud line rate.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_rig.h"
#include "cancel_token.h"
#include "clock.h"
#include "pty_peer.h"
#include "receive.h"
#include "temp_dir.h"

namespace {

// At 19200 baud and ten bits per byte on the line, the rate is 1920 bytes per second.
constexpr double kLineBytesPerSecond = 1920;
constexpr int kRuns = 5;

// Nine header bytes come first, then 65535 data bytes, each the low eight bits of i*7, for 65544
// in all.
std::vector<std::uint8_t> LargestBlock() {
    std::vector<std::uint8_t> stream{0x03, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 65535; ++i) stream.push_back(static_cast<std::uint8_t>(i * 7));
    return stream;
}

struct TRun {
    double seconds = 0;  // from the first byte sent to the completed receive
};

// Each run builds a fresh rig, so no pty, link or state carries over from an earlier run.
TRun ReceiveOnce(const std::vector<std::uint8_t>& stream, const TTempDir& dir) {
    TBenchRig rig;
    TPtyPeer& peer = rig.peer;
    TTransferState& state = rig.state;
    TTransferContext& context = rig.context;
    TRun run;
    StartReceive(context, {peer.PortPath(), 19200, 65535}, dir.Path("bench.snp"));

    const auto start = std::chrono::steady_clock::now();
    // The writer needs its own thread because ReceiveBlock holds this one. The clock starts before
    // the thread, so the thread's start-up is counted.
    std::thread spectrum([&] { peer.Write(stream); });
    TCancelToken cancel;
    ReceiveBlock(context, 65535, cancel, TAfterBlock::Drop, std::chrono::seconds(60));
    const auto end = std::chrono::steady_clock::now();
    spectrum.join();
    // A receive still marked as receiving did not complete, and its time would mean nothing, so
    // the bench exits with 1.
    if (state.receiving) {
        std::fprintf(stderr, "the receive did not complete\n");
        std::exit(1);
    }
    run.seconds = std::chrono::duration<double>(end - start).count();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<std::uint8_t> stream = LargestBlock();
    const TTempDir dir;
    std::vector<TRun> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(ReceiveOnce(stream, dir));
    std::sort(runs.begin(), runs.end(),
              [](const TRun& a, const TRun& b) { return a.seconds < b.seconds; });
    // With five runs sorted ascending, index 2 is the median, while front and back are the best
    // and worst runs.
    const TRun& median = runs[runs.size() / 2];
    // All 65544 bytes count towards the rate, so a median of 0.2 s gives 327720 bytes/s, about 171
    // times 1920.
    const double rate = static_cast<double>(stream.size()) / median.seconds;
    std::printf(
        "receive: %zu bytes (9 header + 65535 data) through a pseudo-terminal, taken by "
        "ReceiveBlock on one thread, %d runs\n",
        stream.size(), kRuns);
    std::printf("  median %.1f ms (best %.1f ms, worst %.1f ms)\n", median.seconds * 1000,
                runs.front().seconds * 1000, runs.back().seconds * 1000);
    std::printf(
        "  %.0f bytes/s = %.0f x the 19200-baud line rate (%.0f bytes/s); target >= 100 x\n", rate,
        rate / kLineBytesPerSecond, kLineBytesPerSecond);
    return 0;
}
