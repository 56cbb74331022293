/*
 * Emulates a 48K or 128K Spectrum around a libz80ex Z80. The CPU's memory and port callbacks reach
 * the machine through TMachineAccess. The machine maps each 16 KB slot through the read_ and
 * write_ tables that Page rebuilds from the paging port, and adds the ULA's contention delays as
 * wait states. RunUntil steps the CPU to a target T-state, keeping the frame boundaries and the
 * interrupt taken once a frame. When accelerating, it jumps over recognised edge and delay loops
 * by setting registers and the clock as the skipped turns would. SetKey, the tape input,
 * Registers, SetRegisters and Snapshot let the caller feed and inspect the machine.
 */
#include "spectrum_machine.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The T-state of an IN A,(n) at which libz80ex asks for the port, from the instruction's
// first; the edge loop's skip places its reads there too.
constexpr std::uint64_t kInPortOffset = 8;
// The ROM's edge loop, INC r to JR Z: its T-states without contention, and the T-states
// from its start to the IN's.
constexpr std::uint64_t kEdgeLoopTStates = 59;
// Together with kInPortOffset, this places each skipped turn's port read 24 T-states after the
// turn's start.
constexpr std::uint64_t kEdgeLoopToIn = 16;
// Instructions per turn, used to advance R as the turns would: INC, RET Z, LD, IN, RRA, RET NC,
// XOR, AND, JR.
constexpr unsigned kEdgeLoopInstructions = 9;

// libz80ex's numbers of the 8-bit registers a loop may count in, by the 3-bit field of
// INC r, DEC r and XOR r (B, C, D, E, H, L; A is 7).
struct TByteRegister {
    Z80_REG_T pair;
    bool high;
};
// Entry 6, the (HL) encoding, is never chosen because both skips refuse field 6; entry 7, A, is
// the high byte of AF.
constexpr TByteRegister kByteRegisters[8] = {{regBC, true},  {regBC, false}, {regDE, true},
                                             {regDE, false}, {regHL, true},  {regHL, false},
                                             {regHL, false}, {regAF, true}};

}  // namespace

// The callbacks libz80ex makes, with the machine as their user data.
struct TMachineAccess {
    static TSpectrumMachine& Of(void* user) { return *static_cast<TSpectrumMachine*>(user); }

    static void Contend(TSpectrumMachine& m, Z80EX_CONTEXT* cpu, std::uint16_t address) {
        const int slot = address >> 14;
        if (!m.contended_[static_cast<std::size_t>(slot)]) return;
        // z80ex_op_tstate gives how far into the current instruction the access falls, which
        // places it on the machine clock.
        const std::uint64_t at = m.now_ + static_cast<std::uint64_t>(z80ex_op_tstate(cpu));
        if (const std::uint32_t delay = m.DelayAt(at)) z80ex_w_states(cpu, delay);
    }
    static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int, void* user) {
        TSpectrumMachine& m = Of(user);
        Contend(m, cpu, address);
        return m.read_[address >> 14][address & 0x3FFF];
    }
    static void WriteMemory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
        TSpectrumMachine& m = Of(user);
        Contend(m, cpu, address);
        // Writes to slot 0 land in romSink_, which Page always maps there, so the ROM bytes never
        // change.
        m.write_[address >> 14][address & 0x3FFF] = value;
    }
    static void IoContend(TSpectrumMachine& m, Z80EX_CONTEXT* cpu, std::uint16_t port) {
        const std::uint64_t at = m.now_ + static_cast<std::uint64_t>(z80ex_op_tstate(cpu));
        if (const std::uint32_t delay = m.IoDelay(port, at)) z80ex_w_states(cpu, delay);
    }
    static Z80EX_BYTE ReadPort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* user) {
        TSpectrumMachine& m = Of(user);
        IoContend(m, cpu, port);
        return m.ReadPort(port);
    }
    static void WritePort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
        TSpectrumMachine& m = Of(user);
        IoContend(m, cpu, port);
        m.WritePort(port, value);
    }
    // The ULA leaves the data bus idle while the interrupt is acknowledged.
    static Z80EX_BYTE InterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

TSpectrumMachine::TSpectrumMachine(TMachineModel machine, const std::vector<TMemoryBank>& roms)
    : model_(machine),
      timing_(TimingOf(machine)),
      cpu_(z80ex_create(TMachineAccess::ReadMemory, this, TMachineAccess::WriteMemory, this,
                        TMachineAccess::ReadPort, this, TMachineAccess::WritePort, this,
                        TMachineAccess::InterruptVector, this)),
      roms_(roms) {
    if (cpu_ == nullptr) throw std::runtime_error("libz80ex could not create a Z80");
    const std::size_t needed = machine == TMachineModel::Spectrum128K ? 2 : 1;
    if (roms_.size() != needed) {
        // The CPU is freed here because a constructor that throws never runs its destructor.
        z80ex_destroy(cpu_);
        throw std::invalid_argument("a Spectrum takes one ROM per 16 KB page it has");
    }
    // A set bit means a key is up, so every row starts with all five keys released.
    keyboard_.fill(0x1F);
    Page();
}

TSpectrumMachine::~TSpectrumMachine() {
    z80ex_destroy(cpu_);
}

void TSpectrumMachine::Page() {
    const bool is128 = model_ == TMachineModel::Spectrum128K;
    // On a 128K, bit 4 of the paging port picks ROM 1 and bits 0 to 2 pick the RAM bank at 0xC000;
    // 0x13 gives ROM 1 and bank 3.
    const std::size_t rom = is128 && (pagingPort_ & 0x10) != 0 ? 1 : 0;
    const std::size_t top = is128 ? (pagingPort_ & 0x07) : 0;
    read_[0] = roms_[rom].data();
    write_[0] = romSink_.data();
    read_[1] = write_[1] = ram_[5].data();
    read_[2] = write_[2] = ram_[2].data();
    read_[3] = write_[3] = ram_[top].data();
    // Bank 5 at 0x4000 is always contended, and on a 128K the bank at 0xC000 is contended when its
    // number is odd.
    contended_ = {false, true, false, is128 && (top & 1) != 0};
}

std::uint32_t TSpectrumMachine::DelayAt(std::uint64_t tstate) const {
    // The T-state is reduced to its place in the frame, so later times follow the same per-frame
    // pattern.
    const std::uint64_t inFrame = (tstate - frameStart_) % timing_.frameTStates;
    return ContentionDelay(timing_, static_cast<std::uint32_t>(inFrame));
}

// The known patterns of I/O contention, by whether the port's high byte addresses contended
// memory and whether the ULA answers the port (A0 low): the extra T-states over the 4 of
// an I/O cycle starting at start.
std::uint32_t TSpectrumMachine::IoDelay(std::uint16_t port, std::uint64_t start) const {
    const bool highContended = contended_[static_cast<std::size_t>(port >> 14)];
    const bool ula = (port & 1) == 0;
    std::uint64_t t = start;
    // Each branch walks the I/O cycle from start, adding the delay wherever an access falls. With
    // a high byte outside contended memory and no ULA, the cycle is a plain 4 T-states and the
    // result is 0.
    if (highContended && ula) {
        t += DelayAt(t) + 1;
        t += DelayAt(t) + 3;
    } else if (highContended) {
        for (int i = 0; i < 4; ++i) t += DelayAt(t) + 1;
    } else if (ula) {
        t += 1;
        t += DelayAt(t) + 3;
    } else {
        t += 4;
    }
    return static_cast<std::uint32_t>(t - start - 4);
}

std::uint8_t TSpectrumMachine::UlaValue(std::uint16_t port, bool ear) const {
    std::uint8_t keys = 0x1F;
    // A row takes part when its address line, bit 8 plus the row, is low: port 0xFEFE reads row 0
    // alone, and port 0x00FE ANDs every row.
    for (int row = 0; row < 8; ++row) {
        if ((port >> (8 + row) & 1) == 0) keys &= keyboard_[static_cast<std::size_t>(row)];
    }
    // Bits 5 and 7 read high and bit 6 carries the EAR level.
    return static_cast<std::uint8_t>(0xA0 | (ear ? 0x40 : 0) | keys);
}

std::uint8_t TSpectrumMachine::ReadPort(std::uint16_t port) {
    if ((port & 1) == 0) {
        const std::uint64_t at = now_ + static_cast<std::uint64_t>(z80ex_op_tstate(cpu_));
        return UlaValue(port, tape_ != nullptr && tape_->Read(at));
    }
    // This decodes the 128K sound chip's register port, which reads back the selected entry of
    // soundRegisters_.
    if (model_ == TMachineModel::Spectrum128K && (port & 0xC002) == 0xC000) {
        return soundRegisters_[soundSelected_];
    }
    return 0xFF;  // nothing answers: the bus floats high
}

void TSpectrumMachine::WritePort(std::uint16_t port, std::uint8_t value) {
    if ((port & 1) == 0) ulaOutput_ = value;
    if (model_ != TMachineModel::Spectrum128K) return;
    // The paging port is decoded with A15 and A1 low. Once a value with bit 5 set is written,
    // pagingLocked_ makes later paging writes have no effect.
    if ((port & 0x8002) == 0 && !pagingLocked_) {
        pagingPort_ = value;
        pagingLocked_ = (value & 0x20) != 0;
        Page();
    } else if ((port & 0xC002) == 0xC000) {
        soundSelected_ = value & 0x0F;
    } else if ((port & 0xC002) == 0x8000) {
        soundRegisters_[soundSelected_] = value;
    }
}

void TSpectrumMachine::RunUntil(std::uint64_t tstate) {
    while (now_ < tstate) {
        const std::uint64_t frameEnd = frameStart_ + timing_.frameTStates;
        // Crossing a frame end starts the next frame and re-arms its interrupt before anything
        // more runs.
        if (now_ >= frameEnd) {
            frameStart_ = frameEnd;
            interruptTaken_ = false;
            continue;
        }
        const auto pc = static_cast<std::uint16_t>(z80ex_get_reg(cpu_, regPC));
        instructionAddress_ = pc;
        // The interrupt is offered only in the first interruptLength T-states of a frame, and at
        // most once. If z80ex_int takes none, as when interrupts are disabled, the instruction
        // steps normally.
        if (!interruptTaken_ && now_ - frameStart_ < timing_.interruptLength) {
            if (const int taken = z80ex_int(cpu_)) {
                now_ += static_cast<std::uint64_t>(taken);
                interruptTaken_ = true;
                // previousAddress_ is cleared so the entry to the handler is not mistaken for a
                // loop's backward jump.
                previousAddress_ = 0;
                continue;
            }
        } else if (accelerate_ && pc < previousAddress_ && z80ex_last_op_type(cpu_) == 0) {
            // Skips stop at the target or the frame end, whichever comes first, so the interrupt
            // still arrives on time.
            const std::uint64_t limit = std::min(tstate, frameEnd);
            if (SkipEdgeLoop(limit) || SkipDelayLoop(limit)) continue;
        }
        previousAddress_ = pc;
        now_ += static_cast<std::uint64_t>(z80ex_step(cpu_));
    }
    // A step may overshoot tstate; this rollover keeps frameStart_ right for the next call.
    if (now_ >= frameStart_ + timing_.frameTStates) {
        frameStart_ += timing_.frameTStates;
        interruptTaken_ = false;
    }
}

bool TSpectrumMachine::Uncontended(std::uint16_t from, std::uint16_t length) const {
    // The range may wrap past 0xFFFF. It must lie in one uncontended slot so that the loop's
    // fetches take their plain T-states.
    const int last = (from + length - 1) & 0xFFFF;
    return (from >> 14) == (last >> 14) && !contended_[static_cast<std::size_t>(from >> 14)];
}

// INC r; RET Z; LD A,hi; IN A,(lo); RRA; RET NC; XOR r'; AND mask; JR Z,start — the ROM's
// LD-SAMPLE and the loaders that copy it. Reached again by its JR, A is 0 and F 0x54; each
// turn adds one to the counter, takes 59 T-states and its IN's contention, and reads the
// port. Turns are skipped while the level surely stays, the counter does not run out and
// the frame (its interrupt) is not reached.
bool TSpectrumMachine::SkipEdgeLoop(std::uint64_t limit) {
    const std::uint16_t start = instructionAddress_;
    // previousAddress_ being start + 11 means the JR Z at the loop's end has just jumped back.
    if (previousAddress_ != static_cast<std::uint16_t>(start + 11) || !Uncontended(start, 13)) {
        return false;
    }
    auto at = [this, start](int offset) {
        return Peek(static_cast<std::uint16_t>(start + offset));
    };
    const std::uint8_t inc = at(0);
    const std::uint8_t xorOp = at(8);
    const int counter = inc >> 3 & 7;
    const int other = xorOp & 7;
    // Every byte of the loop is checked: INC r with r from B to L, RET Z, LD A,n, and IN A,(n)
    // with an even port. Then RRA, RET NC, XOR r' on another register, AND n, and JR Z with offset
    // 0xF3, which goes back 13 bytes to start.
    if ((inc & 0xC7) != 0x04 || counter > 5 || at(1) != 0xC8 || at(2) != 0x3E || at(4) != 0xDB ||
        (at(5) & 1) != 0 || at(6) != 0x1F || at(7) != 0xD0 || (xorOp & 0xF8) != 0xA8 || other > 5 ||
        other == counter || at(9) != 0xE6 || at(11) != 0x28 || at(12) != 0xF3) {
        return false;
    }
    // IN A,(n) puts A, loaded by the LD, on the high address lines and n on the low ones.
    const auto port = static_cast<std::uint16_t>(at(3) << 8 | at(5));
    const std::uint8_t mask = at(10);
    const TByteRegister countIn = kByteRegisters[counter];
    const TByteRegister otherIn = kByteRegisters[other];
    const std::uint16_t countPair = z80ex_get_reg(cpu_, countIn.pair);
    auto byteOf = [](std::uint16_t pair, bool high) {
        return static_cast<std::uint8_t>(high ? pair >> 8 : pair);
    };
    unsigned count = byteOf(countPair, countIn.high);
    const std::uint8_t compared = byteOf(z80ex_get_reg(cpu_, otherIn.pair), otherIn.high);

    // SteadyFrom gives the EAR level from now_ and the T-state until which it surely holds; with
    // no tape, a default-built TSteadyLevel is used.
    const ITapeInput::TSteadyLevel steady =
        tape_ != nullptr ? tape_->SteadyFrom(now_) : ITapeInput::TSteadyLevel{};
    const std::uint8_t value = UlaValue(port, steady.level);
    // RRA takes bit 0 into carry (RET NC leaves on a 0) and the AND's clear carry into bit 7.
    if ((value & 1) == 0 || (((value >> 1) ^ compared) & mask) != 0) return false;

    std::uint64_t t = now_;
    std::uint64_t lastRead = 0;
    unsigned turns = 0;
    // Skipping stops with the counter at 0xFF, so the turn whose INC wraps to 0 and leaves by RET
    // Z runs for real.
    while (count != 0xFF) {
        const std::uint64_t read = t + kEdgeLoopToIn + kInPortOffset;
        const std::uint32_t delay = IoDelay(port, read);
        const std::uint64_t length = kEdgeLoopTStates + delay;
        // A turn is skipped only if it ends within limit and its contended read finishes before
        // the level may change.
        if (t + length > limit || read + delay >= steady.until) break;
        ++count;
        ++turns;
        lastRead = read + delay;
        t += length;
    }
    if (turns == 0) return false;
    const auto newCount = static_cast<std::uint16_t>(
        countIn.high ? (countPair & 0x00FF) | count << 8 : (countPair & 0xFF00) | count);
    z80ex_set_reg(cpu_, countIn.pair, newCount);
    z80ex_set_reg(cpu_, regR, (z80ex_get_reg(cpu_, regR) + turns * kEdgeLoopInstructions) & 0xFF);
    skipped_ += t - now_;
    now_ = t;
    if (tape_ != nullptr) {
        instructionAddress_ = static_cast<std::uint16_t>(start + 4);
        // The tape is told the last read's time and how many reads were skipped, with
        // instructionAddress_ pointing at the IN.
        tape_->PolledUntil(lastRead, turns);
    }
    return true;
}

// DEC r; JR NZ,start (reached again by its JR) or DJNZ start at start: a pure delay, skipped
// to its last turn, which runs.
bool TSpectrumMachine::SkipDelayLoop(std::uint64_t limit) {
    const std::uint16_t start = instructionAddress_;
    const std::uint8_t op = Peek(start);
    // DJNZ with offset 0xFE jumps to itself, and previousAddress_ equal to start means it has just
    // been taken.
    const bool djnz = op == 0x10 && Peek(static_cast<std::uint16_t>(start + 1)) == 0xFE &&
                      previousAddress_ == start;
    // This matches DEC r, but not DEC (HL), followed by JR NZ with offset 0xFD back to the DEC;
    // previousAddress_ at start + 1 means the JR was just taken.
    const bool dec = (op & 0xC7) == 0x05 && (op >> 3 & 7) != 6 &&
                     Peek(static_cast<std::uint16_t>(start + 1)) == 0x20 &&
                     Peek(static_cast<std::uint16_t>(start + 2)) == 0xFD &&
                     previousAddress_ == static_cast<std::uint16_t>(start + 1);
    if ((!djnz && !dec) || !Uncontended(start, djnz ? 2 : 3)) return false;
    const TByteRegister reg = kByteRegisters[djnz ? 0 : (op >> 3 & 7)];
    const std::uint16_t pair = z80ex_get_reg(cpu_, reg.pair);
    const unsigned value = reg.high ? pair >> 8 : pair & 0xFF;
    // T-states of a taken turn: 13 for DJNZ, and 4 for DEC r plus 12 for JR.
    const std::uint64_t turnLength = djnz ? 13 : 16;
    const std::uint64_t room = limit > now_ ? (limit - now_) / turnLength : 0;
    // A counter of 0 wraps and gives 256 turns. One turn is always left to run so the exit falls
    // through normally: B = 10 with enough room skips 9 turns and leaves B = 1.
    const std::uint64_t turns = std::min<std::uint64_t>((value == 0 ? 256 : value) - 1, room);
    if (turns == 0) return false;
    const auto left = static_cast<std::uint8_t>(value - turns);
    std::uint16_t newPair = reg.high ? static_cast<std::uint16_t>((pair & 0x00FF) | left << 8)
                                     : static_cast<std::uint16_t>((pair & 0xFF00) | left);
    if (!djnz) {
        // The flags of the last DEC skipped: all but carry come from its result.
        std::uint8_t f = static_cast<std::uint8_t>(z80ex_get_reg(cpu_, regAF) & 0x01);
        f |= left & 0xA8;
        if (left == 0) f |= 0x40;
        if ((left & 0x0F) == 0x0F) f |= 0x10;
        if (left == 0x7F) f |= 0x04;
        f |= 0x02;
        // When the counter is A, the flags go into newPair, since that pair is written last and
        // would overwrite a separate write.
        if (reg.pair == regAF) {
            newPair = static_cast<std::uint16_t>((newPair & 0xFF00) | f);
        } else {
            const std::uint16_t af = z80ex_get_reg(cpu_, regAF);
            z80ex_set_reg(cpu_, regAF, static_cast<std::uint16_t>((af & 0xFF00) | f));
        }
    }
    z80ex_set_reg(cpu_, reg.pair, newPair);
    // For R, each DEC loop turn counts as two instructions and each DJNZ turn as one.
    const std::uint64_t instructions = djnz ? turns : 2 * turns;
    z80ex_set_reg(cpu_, regR,
                  static_cast<std::uint16_t>((z80ex_get_reg(cpu_, regR) + instructions) & 0xFF));
    skipped_ += turns * turnLength;
    now_ += turns * turnLength;
    return true;
}

void TSpectrumMachine::SetKey(int row, int bit, bool pressed) {
    std::uint8_t& keys = keyboard_[static_cast<std::size_t>(row & 7)];
    const auto mask = static_cast<std::uint8_t>(1 << bit);
    // Keys are active low: pressing clears the bit and releasing sets it, and row is masked to 0
    // to 7.
    keys = static_cast<std::uint8_t>(pressed ? keys & ~mask : keys | mask);
}

// Peek and Poke use the current paging without contention or clock changes, and a Poke below
// 0x4000 lands in romSink_.
std::uint8_t TSpectrumMachine::Peek(std::uint16_t address) const {
    return read_[address >> 14][address & 0x3FFF];
}

void TSpectrumMachine::Poke(std::uint16_t address, std::uint8_t value) {
    write_[address >> 14][address & 0x3FFF] = value;
}

TZ80Registers TSpectrumMachine::Registers() const {
    auto get = [this](Z80_REG_T reg) { return z80ex_get_reg(cpu_, reg); };
    TZ80Registers r;
    r.af = get(regAF);
    r.bc = get(regBC);
    r.de = get(regDE);
    r.hl = get(regHL);
    r.afAlt = get(regAF_);
    r.bcAlt = get(regBC_);
    r.deAlt = get(regDE_);
    r.hlAlt = get(regHL_);
    r.ix = get(regIX);
    r.iy = get(regIY);
    r.sp = get(regSP);
    r.pc = get(regPC);
    r.i = static_cast<std::uint8_t>(get(regI));
    // libz80ex keeps R's low seven bits and bit 7 apart; they are joined here and split again by
    // SetRegisters.
    r.r = static_cast<std::uint8_t>((get(regR) & 0x7F) | (get(regR7) & 0x80));
    r.iff1 = get(regIFF1) != 0;
    r.iff2 = get(regIFF2) != 0;
    r.interruptMode = static_cast<std::uint8_t>(get(regIM));
    r.halted = z80ex_doing_halt(cpu_) != 0;
    return r;
}

void TSpectrumMachine::SetRegisters(const TZ80Registers& r) {
    auto set = [this](Z80_REG_T reg, unsigned value) {
        z80ex_set_reg(cpu_, reg, static_cast<Z80EX_WORD>(value));
    };
    set(regAF, r.af);
    set(regBC, r.bc);
    set(regDE, r.de);
    set(regHL, r.hl);
    set(regAF_, r.afAlt);
    set(regBC_, r.bcAlt);
    set(regDE_, r.deAlt);
    set(regHL_, r.hlAlt);
    set(regIX, r.ix);
    set(regIY, r.iy);
    set(regSP, r.sp);
    set(regPC, r.pc);
    set(regI, r.i);
    set(regR, r.r & 0x7F);
    set(regR7, r.r & 0x80);
    set(regIFF1, r.iff1);
    set(regIFF2, r.iff2);
    set(regIM, r.interruptMode);
}

TMachineSnapshot TSpectrumMachine::Snapshot() const {
    TMachineSnapshot snapshot;
    snapshot.machine = model_;
    snapshot.registers = Registers();
    snapshot.ulaOutput = ulaOutput_;
    // RAM is copied bank by bank. The paging and sound state is filled in only for a 128K, and
    // other machines keep the snapshot's defaults.
    snapshot.banks = ram_;
    if (model_ == TMachineModel::Spectrum128K) {
        snapshot.pagingPort = pagingPort_;
        snapshot.soundRegisters = soundRegisters_;
        snapshot.soundRegisterSelected = soundSelected_;
    }
    return snapshot;
}
