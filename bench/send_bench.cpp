// Sends single bytes with TByteWriter to a peer that reads at once and prints the cost of the
// wait-until-transmitted against the 520 us one byte takes on the line at 19200 baud.
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "byte_write.h"
#include "cancel_token.h"
#include "pty_peer.h"
#include "qt_serial_link.h"

namespace {

constexpr int kBytes = 20000;
constexpr double kByteLineMicroseconds = 520;

// Reads the master until told to stop, like a Spectrum that always takes the next byte.
class TQuickPeer {
  public:
    explicit TQuickPeer(TPtyPeer& peer)
        : thread_([this, &peer] {
              while (!stop_) peer.Read(65536, std::chrono::milliseconds(20));
          }) {}
    ~TQuickPeer() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

template <typename Write>
double MicrosecondsPerByte(Write write) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBytes; ++i) write(static_cast<std::uint8_t>(i));
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kBytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TPtyPeer peer;
    TQtSerialLink link;
    TCancelToken held;
    TByteWriter writer(link, held);
    link.Open({peer.PortPath(), 19200, 8192});
    const TQuickPeer spectrum(peer);

    const double plain = MicrosecondsPerByte([&](std::uint8_t byte) {
        if (::write(peer.PortSide(), &byte, 1) != 1) std::perror("write");
    });
    const double linked = MicrosecondsPerByte([&](std::uint8_t byte) {
        if (writer.Write(byte) != TByteResult::Sent) std::fprintf(stderr, "byte not taken\n");
    });
    const double wait = linked - plain;
    std::printf("send: %d single-byte writes to a peer that reads at once\n", kBytes);
    std::printf("  TByteWriter: %.2f us per byte = %.0f bytes/s\n", linked, 1e6 / linked);
    std::printf("  plain write(2) of one byte: %.2f us per byte\n", plain);
    std::printf(
        "  the wait's cost: %.2f us per byte = %.2f%% of a byte's %.0f us line time; "
        "target < 5%%\n",
        wait, 100 * wait / kByteLineMicroseconds, kByteLineMicroseconds);
    return 0;
}
