#pragma once
// A Spectrum on libz80ex that takes a snapshot load as a real one would after LOAD *"b":
// the first stage in place, the Interface 1's byte input answered from the stream and its
// byte output kept, the ROM's printing kept as text, a frame
// interrupt whose handler writes the system variables as the ROM's does, and for a 128K
// machine the banks behind port 0x7FFD and the AY's registers.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine_snapshot.h"
#include "snapshot_load.h"
#include "z80_machine.h"

class TLoaderRun {
  public:
    // The Interface 1 ROM's time for a byte at 19200 baud, as measured: 1174 bytes a second.
    static constexpr double kRomTStatesPerByteAt19200 = 2980;

    // A 128K in 48 BASIC has its paging locked.
    explicit TLoaderRun(bool is128K, bool locked = false);

    // Where RANDOMIZE USR returns to BASIC: the first stage gets there when it refuses. The
    // machine then stays there.
    static constexpr std::uint16_t kBackInBasic = 0x2D2B;
    // BASIC's stack pointer when it calls the first stage, the return address on top.
    static constexpr std::uint16_t kBasicStack = 0xFF4A;

    // Puts the first stage in place, as the bootstrap does, and starts it. The byte input
    // then takes the stream from nextByte, each byte a ROM's byte time at romBaud; with none,
    // its wait runs out, as the ROM's does when nothing comes.
    using TNextByte = std::function<std::optional<std::uint8_t>()>;
    void Start(const TSnapshotLoad& load, TNextByte nextByte, int romBaud = 19200);
    // Runs on until the snapshot's program is about to run its first instruction at
    // resumeAt; false when it does not get there.
    bool Finish(const TSnapshotLoad& load, std::uint16_t resumeAt);
    // Both, the stream coming whole at the ROM's pace; false too when some is left.
    bool Run(const TSnapshotLoad& load, std::uint16_t resumeAt);

    TZ80Machine machine;
    // The RAM banks as the machine holds them (a 48K machine uses 5, 2 and 0).
    std::array<TMemoryBank, 8> Banks();
    int pagedBank = 0;
    std::uint8_t pagingPort = 0;
    bool pagingLocked = false;
    std::uint8_t ulaOutput = 0;
    std::array<std::uint8_t, 16> soundRegisters{};
    std::uint8_t soundRegisterSelected = 0;
    // Stream bytes the loader took through the byte input.
    std::size_t bytesTaken = 0;
    // Bytes the loader sent through the byte output, and what it printed on the screen.
    std::vector<std::uint8_t> sent;
    std::string printed;

    // As a write to port 0x7FFD pages.
    void Page(std::uint8_t value);

  private:
    void WritePort(std::uint16_t port, std::uint8_t value);

    bool is128K_;
    std::array<TMemoryBank, 8> banks_{};
};
