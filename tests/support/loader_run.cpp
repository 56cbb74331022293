#include "loader_run.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr std::uint8_t kByteInput = 0x1D;
constexpr std::uint8_t kByteOutput = 0x1E;
constexpr std::uint16_t kPrintCharacter = 0x0010;
constexpr std::uint16_t kOpenChannel = 0x1601;
constexpr std::uint64_t kFrame = 69888;
constexpr std::uint16_t kFrames = 0x5C78;

// The frame interrupt as the ROM's handler at 0x0038 does it, in short: it counts FRAMES
// and writes the keyboard's variables, on whatever stack is in use.
constexpr std::array<std::uint8_t, 16> kInterruptHandler = {
    0xF5, 0xE5,              // PUSH AF, PUSH HL
    0x2A, 0x78, 0x5C,        // LD HL,(FRAMES)
    0x23,                    // INC HL
    0x22, 0x78, 0x5C,        // LD (FRAMES),HL
    0x32, 0x08, 0x5C,        // LD (LAST_K),A
    0xE1, 0xF1, 0xFB, 0xC9,  // POP HL, POP AF, EI, RET
};

}  // namespace

TLoaderRun::TLoaderRun(bool is128K, bool locked) : is128K_(is128K) {
    machine.Load(0x0038, kInterruptHandler);
    machine.Trap(kPrintCharacter, [this] {
        printed += static_cast<char>(machine.Get(regAF) >> 8);
        machine.Return();
    });
    machine.Trap(kOpenChannel, [this] { machine.Return(); });
    machine.Load(kBackInBasic, std::array<std::uint8_t, 2>{0x18, 0xFE});  // JR $
    // What BASIC leaves behind: system variables, a program, a stack, none of it the
    // snapshot's.
    for (std::size_t address = 0x4000; address < machine.memory.size(); ++address) {
        machine.memory[address] = static_cast<std::uint8_t>(address * 7 + (address >> 8));
    }
    machine.writePort = [this](std::uint16_t port, std::uint8_t value) { WritePort(port, value); };
    machine.interruptPeriod = kFrame;
    if (is128K_) Page(locked ? 0x30 : 0x10);
}

void TLoaderRun::WritePort(std::uint16_t port, std::uint8_t value) {
    if ((port & 0x0001) == 0) ulaOutput = value;
    if (!is128K_ || (port & 0x0002) != 0) return;
    if ((port & 0x8000) == 0) {
        if (!pagingLocked) Page(value);
    } else if ((port & 0x4000) != 0) {
        soundRegisterSelected = value & 0x0F;
    } else {
        soundRegisters[soundRegisterSelected] = value;
    }
}

void TLoaderRun::Page(std::uint8_t value) {
    const int bank = value & 0x07;
    std::copy_n(machine.memory.begin() + 0xC000, kBankSize,
                banks_[static_cast<std::size_t>(pagedBank)].begin());
    std::copy_n(banks_[static_cast<std::size_t>(bank)].begin(), kBankSize,
                machine.memory.begin() + 0xC000);
    pagedBank = bank;
    pagingPort = value;
    pagingLocked = (value & 0x20) != 0;
}

std::array<TMemoryBank, 8> TLoaderRun::Banks() {
    std::array<TMemoryBank, 8> banks = banks_;
    std::copy_n(machine.memory.begin() + 0x4000, kBankSize, banks[5].begin());
    std::copy_n(machine.memory.begin() + 0x8000, kBankSize, banks[2].begin());
    std::copy_n(machine.memory.begin() + 0xC000, kBankSize,
                banks[static_cast<std::size_t>(pagedBank)].begin());
    return banks;
}

void TLoaderRun::Start(const TSnapshotLoad& load, TNextByte nextByte, int romBaud) {
    machine.Load(load.loaderAddress, load.loader);
    // RANDOMIZE USR: BASIC's stack, IY on the system variables, IM 1 with interrupts on.
    machine.Set(regSP, kBasicStack + 2);
    machine.Push(kBackInBasic);
    machine.Set(regIY, 0x5C3A);
    machine.Set(regIM, 1);
    machine.Set(regIFF1, 1);
    machine.Set(regIFF2, 1);
    machine.Set(regPC, load.loaderAddress);
    const auto byteTime = static_cast<std::uint64_t>(kRomTStatesPerByteAt19200 * 19200 / romBaud);
    machine.HookCodes([this, nextByte = std::move(nextByte), byteTime](std::uint8_t code) {
        if (code == kByteOutput) {
            sent.push_back(static_cast<std::uint8_t>(machine.Get(regAF) >> 8));
            machine.Set(regIFF1, 1);
            machine.Set(regIFF2, 1);
            return;
        }
        if (code != kByteInput) throw std::runtime_error("unexpected hook code");
        machine.Advance(byteTime);
        const std::optional<std::uint8_t> byte = nextByte();
        if (byte) ++bytesTaken;
        // Carry set with the byte in A; the ROM's input leaves with interrupts on and
        // other registers its own.
        machine.Set(regAF, byte ? static_cast<std::uint16_t>(*byte << 8 | 0x01) : 0);
        machine.Set(regIFF1, 1);
        machine.Set(regIFF2, 1);
        machine.Set(regBC, 0xDEAD);
        machine.Set(regDE, 0xBEEF);
        machine.Set(regHL, 0x1234);
    });
}

bool TLoaderRun::Finish(const TSnapshotLoad& load, std::uint16_t resumeAt) {
    // The tail's RET is the loader's last instruction; then one step more to the program.
    const std::uint16_t lastReturn =
        static_cast<std::uint16_t>(load.changedStart + load.changedLength - 11);
    if (!machine.RunUntil(lastReturn, 4'000'000'000ull)) return false;
    machine.interruptPeriod = 0;  // an interrupt now would run before the program resumes
    return machine.RunUntil(resumeAt, 20);
}

bool TLoaderRun::Run(const TSnapshotLoad& load, std::uint16_t resumeAt) {
    const std::vector<std::uint8_t> stream = RomPaceStream(load);
    std::size_t next = 0;
    Start(load, [&]() -> std::optional<std::uint8_t> {
        if (next == stream.size()) throw std::runtime_error("the stream ran out");
        return stream[next++];
    });
    return Finish(load, resumeAt) && next == stream.size();
}
