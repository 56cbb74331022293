// Receives a 65535-byte block through a pseudo-terminal along the whole path (link, engine,
// file, progress) and prints the rate against the 19200-baud line rate.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_rig.h"
#include "clock.h"
#include "pty_peer.h"
#include "qt_serial_link.h"
#include "receive.h"
#include "temp_dir.h"

namespace {

constexpr double kLineBytesPerSecond = 1920;
constexpr int kRuns = 5;

std::vector<std::uint8_t> LargestBlock() {
    std::vector<std::uint8_t> stream{0x03, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 65535; ++i) stream.push_back(static_cast<std::uint8_t>(i * 7));
    return stream;
}

struct TRun {
    double seconds = 0;        // from the first byte sent to the completed receive
    double engineSeconds = 0;  // of which inside PortRxChar (file, header, progress)
    int events = 0;
};

TRun ReceiveOnce(const std::vector<std::uint8_t>& stream, const TTempDir& dir) {
    TBenchRig rig;
    TPtyPeer& peer = rig.peer;
    TTransferState& state = rig.state;
    TQtSerialLink& link = rig.link;
    TTransferContext& context = rig.context;
    QEventLoop loop;
    TRun run;
    QObject::connect(&link, &TQtSerialLink::BytesArrived, [&](qint64 count) {
        const auto before = std::chrono::steady_clock::now();
        PortRxChar(context, static_cast<std::size_t>(count));
        run.engineSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        ++run.events;
        if (!state.receiving) loop.quit();
    });
    StartReceive(context, {peer.PortPath(), 19200, 65535}, dir.Path("bench.snp"));

    const auto start = std::chrono::steady_clock::now();
    std::thread spectrum([&] { peer.Write(stream); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const auto end = std::chrono::steady_clock::now();
    spectrum.join();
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
    const TRun& median = runs[runs.size() / 2];
    const double rate = static_cast<double>(stream.size()) / median.seconds;
    std::printf("receive: %zu bytes (9 header + 65535 data) through a pseudo-terminal, %d runs\n",
                stream.size(), kRuns);
    std::printf("  median %.1f ms (best %.1f ms, worst %.1f ms)\n", median.seconds * 1000,
                runs.front().seconds * 1000, runs.back().seconds * 1000);
    std::printf(
        "  median run: %d receive events, %.1f ms inside PortRxChar (engine: file, "
        "header, progress), %.1f ms in the link, Qt and the pseudo-terminal\n",
        median.events, median.engineSeconds * 1000, (median.seconds - median.engineSeconds) * 1000);
    std::printf(
        "  %.0f bytes/s = %.0f x the 19200-baud line rate (%.0f bytes/s); target >= 100 x\n", rate,
        rate / kLineBytesPerSecond, kLineBytesPerSecond);
    return 0;
}
