/*
 * Wraps a libz80ex CPU whose callbacks all come back to this object. Memory goes to the 64 KB
 * array, ports go to the test's functions, and the interrupt vector goes to a field. RunUntil
 * steps the CPU and keeps a running T-state count. It runs traps in place of the code at their
 * addresses and raises interrupts on a fixed grid. Push, Pop and Return edit SP and memory
 * directly, so trap handlers can act like the routines they answer for.
 */
#include "z80_machine.h"

#include <stdexcept>

namespace {

TZ80Machine& Machine(void* user) {
    return *static_cast<TZ80Machine*>(user);
}

// Addresses are 16-bit, so every address falls inside the 65536-byte array.
Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
    return Machine(user).memory[address];
}

void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
    Machine(user).memory[address] = value;
}

Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
    auto& machine = Machine(user);
    return machine.readPort ? machine.readPort(port) : 0xFF;
}

void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
    auto& machine = Machine(user);
    if (machine.writePort) {
        machine.writePort(port, value);
    }
}

Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void* user) {
    return Machine(user).interruptVector;
}

}  // namespace

TZ80Machine::TZ80Machine()
    : cpu_(z80ex_create(ReadMemory, this, WriteMemory, this, ReadPort, this, WritePort, this,
                        ReadInterruptVector, this)) {
    if (cpu_ == nullptr) {
        throw std::runtime_error("libz80ex could not create a Z80");
    }
}

TZ80Machine::~TZ80Machine() {
    z80ex_destroy(cpu_);
}

void TZ80Machine::Load(std::uint16_t address, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        memory[address++] = byte;
    }
}

std::uint16_t TZ80Machine::Get(Z80_REG_T reg) const {
    return z80ex_get_reg(cpu_, reg);
}

void TZ80Machine::Set(Z80_REG_T reg, std::uint16_t value) {
    z80ex_set_reg(cpu_, reg, value);
}

std::uint64_t TZ80Machine::Now() const {
    // Adds the T-states spent so far inside the current instruction to those of finished steps.
    return tstates_ + static_cast<std::uint64_t>(z80ex_op_tstate(cpu_));
}

void TZ80Machine::WaitStates(unsigned count) {
    z80ex_w_states(cpu_, count);
}

void TZ80Machine::Trap(std::uint16_t address, std::function<void()> handler) {
    traps_[address] = std::move(handler);
}

void TZ80Machine::HookCodes(std::function<void(std::uint8_t code)> handler) {
    // At RST 8 the stack top is the address after the RST, where the code byte sits. Popping it
    // and setting PC one past it skips that byte.
    Trap(0x0008, [this, handler = std::move(handler)] {
        const std::uint16_t codeAddress = Pop();
        handler(memory[codeAddress]);
        Set(regPC, static_cast<std::uint16_t>(codeAddress + 1));
    });
}

void TZ80Machine::Push(std::uint16_t value) {
    std::uint16_t sp = Get(regSP);
    // The high byte goes to SP-1 and the low byte to SP-2, as PUSH stores them.
    memory[--sp] = static_cast<std::uint8_t>(value >> 8);
    memory[--sp] = static_cast<std::uint8_t>(value);
    Set(regSP, sp);
}

std::uint16_t TZ80Machine::Pop() {
    std::uint16_t sp = Get(regSP);
    const std::uint16_t value =
        static_cast<std::uint16_t>(memory[sp] | memory[(sp + 1) & 0xFFFF] << 8);
    Set(regSP, static_cast<std::uint16_t>(sp + 2));
    return value;
}

void TZ80Machine::Return() {
    Set(regPC, Pop());
}

bool TZ80Machine::RunUntil(std::uint16_t stop, std::uint64_t maxTStates) {
    const std::uint64_t end = tstates_ + maxTStates;
    // On a first call, or after a gap, the next interrupt is set a full period ahead rather than
    // raised at once.
    if (interruptPeriod != 0 && nextInterrupt_ <= tstates_) {
        nextInterrupt_ = tstates_ + interruptPeriod;
    }
    while (tstates_ < end) {
        const std::uint16_t pc = Get(regPC);
        // z80ex_last_op_type is nonzero right after a prefix byte, when PC is in the middle of an
        // instruction. So stop and traps match only at instruction starts, and the instruction at
        // stop is never run.
        if (pc == stop && z80ex_last_op_type(cpu_) == 0) {
            return true;
        }
        if (const auto trap = traps_.find(pc);
            trap != traps_.end() && z80ex_last_op_type(cpu_) == 0) {
            trap->second();
            // No T-states are added here; the handler adds them with Advance.
            continue;
        }
        tstates_ += static_cast<std::uint64_t>(z80ex_step(cpu_));
        if (interruptPeriod != 0 && tstates_ >= nextInterrupt_) {
            // The next interrupt moves one period on from its due time, not from now. With period
            // 1000, a step ending at 1003 raises it and schedules the next at 2000. z80ex_int
            // returns the T-states the acceptance took.
            nextInterrupt_ += interruptPeriod;
            tstates_ += static_cast<std::uint64_t>(z80ex_int(cpu_));
        }
    }
    return false;
}
