// End to end on a real Spectrum: Fuse with the real ROMs and the Interface 1 runs
// FORMAT "b";19200: LOAD *"b", dazov-cli sends a snapshot through a pseudo-terminal bridged
// to Fuse's serial input, and Fuse's debugger, stopped at the snapshot's PC, prints the
// registers and RAM, which must be the snapshot's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli_process.h"
#include "external_tools.h"
#include "machine_snapshot_builders.h"
#include "pty_peer.h"
#include "snapshot_load.h"
#include "spectrum_roms.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Carries what dazov-cli writes to the pseudo-terminal into Fuse's serial input, where a
// 0x00 byte starts a pair and a data 0x00 is 00 2A. The reading never waits on Fuse, so the
// sender sees the line take every byte as a pseudo-terminal does.
class TFuseBridge {
  public:
    TFuseBridge(TPtyPeer& peer, const std::string& fifo)
        : reader_([this, &peer] { Read(peer); }), writer_([this, fifo] { Write(fifo); }) {}
    ~TFuseBridge() {
        stop_ = true;
        ready_.notify_all();
        reader_.join();
        writer_.join();
    }

  private:
    void Read(TPtyPeer& peer) {
        while (!stop_) {
            const std::vector<std::uint8_t> bytes = peer.Read(4096, 50ms);
            const std::lock_guard lock(mutex_);
            for (std::uint8_t byte : bytes) {
                queue_.push_back(byte);
                if (byte == 0) queue_.push_back(0x2A);
            }
            ready_.notify_all();
        }
    }

    void Write(const std::string& fifo) {
        // Opening for writing waits for Fuse to open its end, unless the test ends first.
        int fd = -1;
        while (!stop_ && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::sleep_for(20ms);
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        while (true) {
            std::vector<std::uint8_t> chunk;
            {
                std::unique_lock lock(mutex_);
                ready_.wait_for(lock, 100ms, [&] { return stop_ || !queue_.empty(); });
                if (stop_) break;
                chunk.assign(queue_.begin(), queue_.end());
                queue_.clear();
            }
            for (std::size_t done = 0; done < chunk.size();) {
                const ssize_t written = ::write(fd, chunk.data() + done, chunk.size() - done);
                if (written <= 0) break;
                done += static_cast<std::size_t>(written);
            }
        }
        ::close(fd);
    }

    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::uint8_t> queue_;
    std::thread reader_;
    std::thread writer_;
};

struct TFuseCase {
    const char* name;
    bool is128K;
};

class SnapshotOnFuse : public testing::TestWithParam<TFuseCase> {};

// Registers in the order the script prints them.
const char* const kRegisters[] = {"a",  "f",  "bc", "de", "hl", "a'", "f'",   "bc'",  "de'", "hl'",
                                  "ix", "iy", "sp", "pc", "i",  "r",  "iff1", "iff2", "im"};

std::vector<unsigned> Expected(const TMachineSnapshot& s) {
    const TZ80Registers& r = s.registers;
    const unsigned af = r.af;
    const unsigned afAlt = r.afAlt;
    return {af >> 8, af & 0xFF, r.bc,    r.de,   r.hl,           afAlt >> 8, afAlt & 0xFF,
            r.bcAlt, r.deAlt,   r.hlAlt, r.ix,   r.iy,           r.sp,       r.pc,
            r.i,     r.r,       r.iff1,  r.iff2, r.interruptMode};
}

TEST_P(SnapshotOnFuse, ResumesWithTheSnapshotsRegistersAndRam) {
    const TFuseCase& c = GetParam();
    const std::vector<std::string> roms =
        c.is128K ? std::vector<std::string>{"128-0.rom", "128-1.rom", "if1-2.rom"}
                 : std::vector<std::string>{"48.rom", "if1-2.rom"};
    std::string missing;
    const std::string romFolder = RomFolder(roms, missing);
    if (romFolder.empty()) GTEST_SKIP() << missing;
    ASSERT_FALSE(FindTool("fuse-sdl").empty()) << "fuse-sdl is not installed";
    ASSERT_FALSE(FindTool("zmakebas").empty()) << "zmakebas is not installed";

    TTempDir dir;
    for (const std::string& rom : roms) {
        std::filesystem::copy_file(std::filesystem::path(romFolder) / rom, dir.Path(rom));
    }
    WriteBytes(dir.Path("boot.bas"), {});
    {
        const std::string program = "10 FORMAT \"b\";19200: LOAD *\"b\"\n";
        WriteBytes(dir.Path("boot.bas"), std::vector<std::uint8_t>(program.begin(), program.end()));
    }
    const TCommandResult made = RunCommand("zmakebas -a 10 -o " + Quoted(dir.Path("boot.tap")) +
                                           " " + Quoted(dir.Path("boot.bas")));
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_EQ(::mkfifo(dir.Path("rx").c_str(), 0600), 0);

    TMachineSnapshot snapshot =
        SampleMachineSnapshot(c.is128K ? TMachineModel::Spectrum128K : TMachineModel::Spectrum48K);
    FillLikeAGame(snapshot, 17);
    TZ80Registers& r = snapshot.registers;
    r.pc = 0x8000;
    r.sp = 0xFE00;
    snapshot.banks[2][0] = 0x18;  // JR $: the program the snapshot resumes
    snapshot.banks[2][1] = 0xFE;
    if (c.is128K) snapshot.pagingPort = 0x14;  // ROM 1, bank 4 at 0xC000
    WriteBytes(dir.Path("game.z80"), MachineSnapshotFileBytes(snapshot, ".z80"));
    const TSnapshotLoad load = PlanSnapshotLoad(snapshot);

    std::ostringstream script;
    script << "break 0x8000\ncommands 1\n";
    for (const char* name : kRegisters) script << "print z80:" << name << "\n";
    if (c.is128K) script << "print ula:mem7ffd\n";
    std::vector<unsigned> addresses;
    for (unsigned a = 0x4000; a < 0x10000; a += a >= 0x5A00 && a < 0x6200 ? 1 : 37) {
        addresses.push_back(a);
        script << "print [" << a << "]\n";
    }
    script << "exit 0\nend\nbreak time 0 if spectrum:frames > 9000\ncommands 2\nexit 3\nend";

    const std::string machine = c.is128K
                                    ? "--machine 128 --rom-128-0 128-0.rom --rom-128-1 128-1.rom"
                                    : "--machine 48 --rom-48 48.rom";
    TChildProcess fuse(
        "/bin/sh",
        {"-c", "cd " + Quoted(dir.Root().string()) + " && HOME=. SDL_VIDEODRIVER=dummy exec " +
                   "stdbuf -oL fuse-sdl " + machine +
                   " --interface1 --rom-interface-1 if1-2.rom --no-sound --speed 10000"
                   " --rs232-rx rx --rs232-tx tx --tape boot.tap --debugger-command " +
                   Quoted(script.str())});
    TPtyPeer peer;
    TFuseBridge bridge(peer, dir.Path("rx"));
    const TCliResult sent =
        RunCli({"send", "--port", peer.PortPath(), "--baud", "19200", dir.Path("game.z80")});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    ASSERT_EQ(fuse.Wait(180s), 0) << "Fuse did not reach the snapshot's PC\n" << fuse.Err();

    std::vector<unsigned> printed;
    std::istringstream out(fuse.Out());
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("0x", 0) == 0) printed.push_back(std::stoul(line, nullptr, 16));
    }
    const std::vector<unsigned> registers = Expected(snapshot);
    ASSERT_EQ(printed.size(), registers.size() + (c.is128K ? 1 : 0) + addresses.size());
    for (std::size_t i = 0; i < registers.size(); ++i) {
        EXPECT_EQ(printed[i], registers[i]) << kRegisters[i];
    }
    std::size_t at = registers.size();
    if (c.is128K) {
        EXPECT_EQ(printed[at++], snapshot.pagingPort) << "0x7FFD";
    }
    const unsigned changedEnd = load.changedStart + load.changedLength;
    for (unsigned address : addresses) {
        const unsigned value = printed[at++];
        if (address >= load.changedStart && address < changedEnd) continue;
        EXPECT_EQ(value, snapshot.At(static_cast<std::uint16_t>(address))) << "at " << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Snapshots, SnapshotOnFuse,
                         testing::Values(TFuseCase{"Spectrum48K", false},
                                         TFuseCase{"Spectrum128K", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
