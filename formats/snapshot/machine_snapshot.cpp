/*
 * Loads a .z80, .sna or .szx machine snapshot through libspectrum into a TMachineSnapshot of RAM
 * banks, registers and port state, throwing TransferError for anything a 48K or 128K Spectrum
 * cannot restore. ReadMachineSnapshot gets the bytes and their declared format from
 * ReadLibraryInput, then starts the library and reads the snapshot. It checks paging, ROM and
 * model before copying registers and memory. A 128K snapshot gets all eight banks plus paging and
 * sound-chip state; a 48K one gets banks 5, 2 and 0 only. Inexact but restorable states become
 * warnings rather than refusals.
 */
#include "machine_snapshot.h"

#include <libspectrum.h>

#include <algorithm>
#include <memory>

#include "block_header.h"
#include "errors.h"
#include "library_input.h"
#include "libspectrum_session.h"

namespace {

// Shorter than any snapshot of a machine: a .z80's first header and the end of its RAM, or an
// .szx's header and its registers. libspectrum reads past the end of shorter files.
constexpr std::size_t kShortestSnapshot = 34;

// Every refusal starts "Cannot load snapshot", like the refusal ReadLibraryInput is given, so
// callers see one form of message.
[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
    throw TransferError("Cannot load snapshot \"" + name + "\": " + why);
}

// Used by unique_ptr, so the library's snapshot is freed on every exit, each Refuse throw
// included.
struct TSnapDeleter {
    void operator()(libspectrum_snap* snap) const { libspectrum_snap_free(snap); }
};

TMachineModel MachineOf(libspectrum_snap* snap, const std::string& name) {
    const libspectrum_machine machine = libspectrum_snap_machine(snap);
    const int capabilities = libspectrum_machine_capabilities(machine);
    const std::string model = libspectrum_machine_name(machine);
    // Tested in order: +2A/+3 paging, other extended memory, 128K, then 16K. A machine caught by
    // an earlier test never reaches a later one.
    if (capabilities & LIBSPECTRUM_MACHINE_CAPABILITY_PLUS3_MEMORY) {
        Refuse(name, "it was taken on a " + model +
                         ", whose +2A/+3 memory paging (port 0x1FFD) the Interface 1 machines "
                         "do not have");
    }
    if (capabilities &
        (LIBSPECTRUM_MACHINE_CAPABILITY_TIMEX_MEMORY | LIBSPECTRUM_MACHINE_CAPABILITY_SCORP_MEMORY |
         LIBSPECTRUM_MACHINE_CAPABILITY_SE_MEMORY | LIBSPECTRUM_MACHINE_CAPABILITY_PENT512_MEMORY |
         LIBSPECTRUM_MACHINE_CAPABILITY_PENT1024_MEMORY)) {
        Refuse(name, "it was taken on a " + model +
                         ", whose memory a 48K or 128K Spectrum does not have");
    }
    if (capabilities & LIBSPECTRUM_MACHINE_CAPABILITY_128_MEMORY) {
        return TMachineModel::Spectrum128K;
    }
    // Reached only without 128K memory, so any other plain machine is taken as a 48K.
    if (machine == LIBSPECTRUM_MACHINE_16) {
        Refuse(name, "it was taken on a 16K Spectrum");
    }
    return TMachineModel::Spectrum48K;
}

void CopyBank(libspectrum_snap* snap, int bank, TMachineSnapshot& snapshot,
              const std::string& name) {
    const libspectrum_byte* page = libspectrum_snap_pages(snap, bank);
    if (page == nullptr) Refuse(name, "it lacks RAM bank " + std::to_string(bank));
    // The library's page for this bank number is copied in full into the bank of the same number.
    std::copy_n(page, kBankSize, snapshot.banks[static_cast<std::size_t>(bank)].begin());
}

TZ80Registers RegistersOf(libspectrum_snap* snap) {
    TZ80Registers r;
    // A is the high byte and F the low: A = 0x12 and F = 0x34 give 0x1234.
    r.af = static_cast<std::uint16_t>(libspectrum_snap_a(snap) << 8 | libspectrum_snap_f(snap));
    r.bc = libspectrum_snap_bc(snap);
    r.de = libspectrum_snap_de(snap);
    r.hl = libspectrum_snap_hl(snap);
    r.afAlt =
        static_cast<std::uint16_t>(libspectrum_snap_a_(snap) << 8 | libspectrum_snap_f_(snap));
    r.bcAlt = libspectrum_snap_bc_(snap);
    r.deAlt = libspectrum_snap_de_(snap);
    r.hlAlt = libspectrum_snap_hl_(snap);
    r.ix = libspectrum_snap_ix(snap);
    r.iy = libspectrum_snap_iy(snap);
    r.sp = libspectrum_snap_sp(snap);
    r.pc = libspectrum_snap_pc(snap);
    r.i = libspectrum_snap_i(snap);
    r.r = libspectrum_snap_r(snap);
    r.iff1 = libspectrum_snap_iff1(snap) != 0;
    r.iff2 = libspectrum_snap_iff2(snap) != 0;
    // Kept as given here; ReadMachineSnapshot refuses a mode above 2 afterwards.
    r.interruptMode = static_cast<std::uint8_t>(libspectrum_snap_im(snap));
    r.halted = libspectrum_snap_halted(snap) != 0;
    return r;
}

void AddWarnings(TMachineSnapshot& snapshot, libspectrum_dword frameTStates) {
    if (snapshot.registers.iff1 != snapshot.registers.iff2) {
        snapshot.warnings.push_back(
            "The snapshot was taken inside a non-maskable interrupt (IFF1 and IFF2 differ): "
            "the program resumes with both set as IFF1 is.");
    }
    // Zero means the snapshot is at the start of the frame, or gives no place in it; either way no
    // warning.
    if (frameTStates != 0) {
        snapshot.warnings.push_back(
            "The snapshot was taken " + std::to_string(frameTStates) +
            " T-states into the television frame; the program resumes at another point of "
            "it, so timing that hangs on the frame may be off until the next interrupt.");
    }
}

}  // namespace

std::uint8_t TMachineSnapshot::At(std::uint16_t address) const {
    static constexpr std::array<int, 3> kFixed = {5, 2, 0};
    // The top two address bits pick the 16K slot: 0x5800 is slot 1, bank 5, offset 0x1800, while
    // slot 3 follows TopBank.
    const int slot = address >> 14;
    const int bank = slot == 3 ? TopBank() : kFixed[static_cast<std::size_t>(slot - 1)];
    if (slot == 0) return 0xFF;  // the ROM: not part of a snapshot
    return banks[static_cast<std::size_t>(bank)][address & 0x3FFF];
}

std::vector<std::uint8_t> TMachineSnapshot::DisplayedScreen() const {
    // On a 128K, bit 3 of the paging port shows bank 7: a port value of 0x08 selects it.
    // Otherwise, and always on a 48K, bank 5 is shown.
    const TMemoryBank& bank = banks[Is128K() && (pagingPort & 0x08) != 0 ? 7 : 5];
    return {bank.begin(), bank.begin() + kScreenLength};
}

TMachineSnapshot ReadMachineSnapshot(const std::string& path) {
    const std::string& name = path;
    const TLibraryInput input =
        ReadLibraryInput(path, TImageClass::Snapshot, "Cannot load snapshot \"" + path + "\"");
    const std::vector<std::uint8_t>& bytes = input.bytes;
    // Checked before libspectrum sees the bytes; kShortestSnapshot's comment gives the reason.
    if (bytes.size() < kShortestSnapshot) Refuse(name, "it is too short to be a snapshot");
    // The type comes from the extension's kind, so libspectrum reads the format the name declares
    // instead of guessing from the bytes.
    const libspectrum_id_t format = input.kind->type;
    StartLibspectrum();
    std::unique_ptr<libspectrum_snap, TSnapDeleter> snap(libspectrum_snap_alloc());
    // Set before the read so a failure the library does not report still has a reason; any
    // complaint replaces it.
    SetLibspectrumComplaint("it is not a snapshot");
    if (libspectrum_snap_read(snap.get(), bytes.data(), bytes.size(), format, name.c_str()) !=
        LIBSPECTRUM_ERROR_NONE) {
        Refuse(name, LibspectrumComplaint());
    }
    if (libspectrum_snap_interface1_paged(snap.get())) {
        Refuse(name, "it was taken with the Interface 1 ROM paged in");
    }
    if (libspectrum_snap_custom_rom(snap.get())) {
        Refuse(name,
               "it was taken with a ROM of its own, which cannot be loaded into a "
               "Spectrum's ROM");
    }
    TMachineSnapshot snapshot;
    snapshot.machine = MachineOf(snap.get(), name);
    snapshot.registers = RegistersOf(snap.get());
    // Modes above 2 do not exist on the Z80, so a snapshot holding one is refused.
    if (snapshot.registers.interruptMode > 2) Refuse(name, "its interrupt mode is not 0, 1 or 2");
    snapshot.ulaOutput = libspectrum_snap_out_ula(snap.get());
    if (snapshot.Is128K()) {
        for (int bank = 0; bank < 8; ++bank) CopyBank(snap.get(), bank, snapshot, name);
        // Only a 128K snapshot reads the paging port; a 48K leaves the member as it was.
        snapshot.pagingPort = libspectrum_snap_out_128_memoryport(snap.get());
        for (int n = 0; n < 16; ++n) {
            snapshot.soundRegisters[static_cast<std::size_t>(n)] =
                libspectrum_snap_ay_registers(snap.get(), n);
        }
        // Masked to four bits, so the selected register is always one of the 16 copied above.
        snapshot.soundRegisterSelected = libspectrum_snap_out_ay_registerport(snap.get()) & 0x0F;
    } else {
        // A 48K's RAM is just banks 5, 2 and 0, the ones At maps to slots 1, 2 and 3.
        for (int bank : {5, 2, 0}) CopyBank(snap.get(), bank, snapshot, name);
    }
    // A .sna holds no place in the frame; libspectrum gives it one of its own.
    AddWarnings(snapshot,
                format == LIBSPECTRUM_ID_SNAPSHOT_SNA ? 0 : libspectrum_snap_tstates(snap.get()));
    // Warnings ride along in snapshot.warnings; the caller decides how to show them.
    return snapshot;
}
