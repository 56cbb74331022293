/*
 * Runs the cartridge writer's Z80 code against a drive model, with hook codes standing in for
 * drive selection and the byte channel. The constructor loads the writer and wires port reads and
 * writes to the drive. It seeds the Spectrum-bound queue with the exchange's opening and pushes a
 * return address so that Run stops when the code returns. Bytes the writer sends go to the line,
 * the exchange answers each complete frame, and the answers queue back for the writer to read.
 * ReadBack then loads the reader's code and hooks into the same machine and drive, so it sees the
 * tape as the writer left it.
 */
#include "writer_run.h"

#include <stdexcept>

#include "spectrum/cartridge_reader.h"
#include "spectrum/cartridge_writer.h"

namespace {

// Pushed as the return address before each run, so RunUntil stops once the loaded code makes its
// final return.
constexpr std::uint16_t kBasic = 0x5000;  // where the programs return to
constexpr std::uint8_t kBchanIn = 0x1D;
constexpr std::uint8_t kBchanOut = 0x1E;
constexpr std::uint8_t kSelDrive = 0x21;

}  // namespace

TWriterRun::TWriterRun(const TCartridgeImage& onTape, const TCartridgeImage& image,
                       std::uint64_t turnTStates)
    : drive(onTape, machine, turnTStates), exchange(image, spectrum::cartridge_writer::kBatchSize) {
    namespace writer = spectrum::cartridge_writer;
    machine.Load(writer::kStart, writer::kCode);
    machine.readPort = [this](std::uint16_t port) { return drive.ReadPort(port); };
    machine.writePort = [this](std::uint16_t port, std::uint8_t value) {
        drive.WritePort(port, value);
    };
    const std::vector<std::uint8_t> opening = exchange.Opening();
    toSpectrum.assign(opening.begin(), opening.end());
    takeByte = [this] {
        // An empty queue means the writer asked for a byte the exchange never answered, so the run
        // fails rather than handing back an invented value.
        if (toSpectrum.empty()) throw std::runtime_error("the writer waits for nothing");
        const std::uint8_t byte = toSpectrum.front();
        toSpectrum.pop_front();
        return byte;
    };
    giveByte = [this](std::uint8_t byte) {
        line.Feed(&byte, 1);
        for (const TWriterFrame& frame : line.TakeFrames()) {
            for (const std::uint8_t answer : exchange.Answer(frame)) toSpectrum.push_back(answer);
        }
    };
    machine.HookCodes([this](std::uint8_t code) {
        // The hooked routines take their argument in A, the high byte of AF.
        const auto a = static_cast<std::uint8_t>(machine.Get(regAF) >> 8);
        if (code == kSelDrive) {
            // A nonzero A turns the motor on; zero turns it off. Spin-up time is charged only on a
            // start.
            drive.Motor(a != 0);
            if (a != 0) {
                ++motorStarts;
                machine.Advance(kSpinUpTStates);
            }
        } else if (code == kBchanOut) {
            machine.Advance(kByteTStates);
            sendingTStates += kByteTStates;
            giveByte(a);
        } else if (code == kBchanIn) {
            machine.Advance(kByteTStates);
            receivingTStates += kByteTStates;
            // The received byte goes in A, and the low byte 0x01 sets bit 0 of F, the carry flag.
            machine.Set(regAF, static_cast<std::uint16_t>(takeByte() << 8 | 0x01));
        } else {
            throw std::runtime_error("unexpected hook code");
        }
    });
    // The stack sits 16 bytes below the code, so the pushed return address cannot overwrite it.
    machine.Set(regSP, writer::kStart - 16);
    machine.Push(kBasic);
    machine.Set(regPC, writer::kStart);
}

bool TWriterRun::Run(std::uint64_t limitTStates) {
    return machine.RunUntil(kBasic, limitTStates);
}

bool TWriterRun::ReadBack(TCartridgeReads& reads, std::uint64_t limitTStates) {
    namespace reader = spectrum::cartridge_reader;
    TCartridgeLine readerLine(reads);
    machine.Load(reader::kStart, reader::kCode);
    machine.HookCodes([&](std::uint8_t code) {
        const auto a = static_cast<std::uint8_t>(machine.Get(regAF) >> 8);
        if (code == kSelDrive) {
            drive.Motor(a != 0);
            if (a != 0) machine.Advance(kSpinUpTStates);
        } else if (code == kBchanOut) {
            readerLine.Feed(&a, 1);
            machine.Advance(kByteTStates);
        }
    });
    machine.Set(regSP, reader::kStart - 16);
    machine.Push(kBasic);
    machine.Set(regPC, reader::kStart);
    // The run succeeds only if the reader returned within the limit and the line also reports
    // itself finished.
    return machine.RunUntil(kBasic, limitTStates) && readerLine.Finished();
}
