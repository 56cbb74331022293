/*
 * Runs the cartridge reader on a TZ80Machine against a TMicrodriveModel, with port reads going to
 * the drive and hook codes answered here from register A. SEL-DRIVE with a non-zero A starts the
 * motor, counts the start and charges the spin-up; with zero it stops the motor. BCHAN-OUT records
 * the byte, feeds it to the line decoder and charges its sending time.
 */
#include "reader_run.h"

#include "spectrum/cartridge_reader.h"

namespace {

constexpr std::uint16_t kBasic = 0x5000;  // where the reader returns to
constexpr std::uint8_t kSelDrive = 0x21;
constexpr std::uint8_t kBchanOut = 0x1E;

}  // namespace

TReaderRun::TReaderRun(const TCartridgeImage& cartridge) : drive(cartridge, machine) {
    namespace reader = spectrum::cartridge_reader;
    machine.Load(reader::kStart, reader::kCode);
    machine.readPort = [this](std::uint16_t port) { return drive.ReadPort(port); };
    machine.HookCodes([this](std::uint8_t code) {
        const auto a = static_cast<std::uint8_t>(machine.Get(regAF) >> 8);
        if (code == kSelDrive) {
            drive.Motor(a != 0);
            if (a != 0) {
                ++motorStarts;
                selectedDrive = a;
                machine.Advance(kSpinUpTStates);
            }
        } else if (code == kBchanOut) {
            sent.push_back(a);
            line.Feed(&a, 1);
            machine.Advance(kSendByteTStates);
            sendingTStates += kSendByteTStates;
        }
    });
    machine.Set(regSP, reader::kStart - 16);
    // The reader's final return lands at kBasic, which Run waits for.
    machine.Push(kBasic);
    machine.Set(regPC, reader::kStart);
}

bool TReaderRun::Run(std::uint64_t limitTStates) {
    return machine.RunUntil(kBasic, limitTStates);
}
