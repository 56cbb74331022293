#pragma once
// A Z80 with 64 KB of RAM on libz80ex, counting T-states, for running the Spectrum-side code
// in tests. Ports and chosen addresses (ROM entry points such as the RST 8 hook) are answered
// by the test, so no ROM image is needed.
#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

class TZ80Machine {
  public:
    TZ80Machine();
    ~TZ80Machine();
    TZ80Machine(const TZ80Machine&) = delete;
    TZ80Machine& operator=(const TZ80Machine&) = delete;

    std::array<std::uint8_t, 65536> memory{};
    // Port reads and writes; unset, a read gives 0xFF and a write is ignored.
    std::function<std::uint8_t(std::uint16_t port)> readPort;
    std::function<void(std::uint16_t port, std::uint8_t value)> writePort;

    void Load(std::uint16_t address, std::span<const std::uint8_t> bytes);
    std::uint16_t Get(Z80_REG_T reg) const;
    void Set(Z80_REG_T reg, std::uint16_t value);
    std::uint64_t TStates() const { return tstates_; }
    // From a port or memory callback: the T-state the instruction has reached.
    std::uint64_t Now() const;
    // From a port callback: holds the Z80 for count T-states, as hardware pulling WAIT does.
    void WaitStates(unsigned count);
    // From a trap or hook handler: time that the answered routine would have taken.
    void Advance(std::uint64_t tstates) { tstates_ += tstates; }

    // When PC reaches address, handler runs instead of the code there; it must move PC on
    // (Return() does, as a RET would).
    void Trap(std::uint16_t address, std::function<void()> handler);
    // Answers the Interface 1's hook codes: RST 8 followed by a code byte. The handler gets
    // the code; the machine then returns past the code byte, as the Interface 1 ROM does.
    void HookCodes(std::function<void(std::uint8_t code)> handler);
    void Return();
    void Push(std::uint16_t value);
    std::uint16_t Pop();

    // Runs until PC reaches stop (true) or max T-states have passed (false). With an
    // interrupt period set, a maskable interrupt is raised every that many T-states.
    bool RunUntil(std::uint16_t stop, std::uint64_t maxTStates);
    std::uint64_t interruptPeriod = 0;
    std::uint8_t interruptVector = 0xFF;

  private:
    Z80EX_CONTEXT* cpu_;
    std::uint64_t tstates_ = 0;
    std::uint64_t nextInterrupt_ = 0;
    std::map<std::uint16_t, std::function<void()>> traps_;
};
