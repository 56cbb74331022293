/*
 * Builds test machine snapshots and turns them into snapshot file bytes through libspectrum. The
 * fill functions and SampleMachineSnapshot set a TMachineSnapshot's RAM banks and registers.
 * MachineSnapshotFileBytes then copies that snapshot field by field into a libspectrum_snap and
 * asks libspectrum to write it in the format the extension picks. It returns the written bytes as
 * a vector. Each fill runs a Mersenne Twister from its seed, so one seed gives the same RAM on
 * every run.
 */
#include "machine_snapshot_builders.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "libspectrum_session.h"

namespace {

// The match is exact and case-sensitive; anything other than ".z80" or ".sna" falls through to
// SZX.
libspectrum_id_t FormatOf(const std::string& extension) {
    if (extension == ".z80") return LIBSPECTRUM_ID_SNAPSHOT_Z80;
    if (extension == ".sna") return LIBSPECTRUM_ID_SNAPSHOT_SNA;
    return LIBSPECTRUM_ID_SNAPSHOT_SZX;
}

}  // namespace

// Each 256-byte block draws one of four kinds: zeros, a ramp of 16 values stepping by 3 (0, 3,
// ..., 45) repeated, a copy of the bytes at half its address, or noise.
void FillLikeAGame(TMachineSnapshot& snapshot, unsigned seed) {
    std::mt19937 random(seed);
    for (TMemoryBank& bank : snapshot.banks) {
        for (std::size_t at = 0; at < kBankSize; at += 256) {
            const unsigned kind = random() % 4;
            for (std::size_t i = 0; i < 256; ++i) {
                // Drawn for every byte whatever the kind, so each block takes exactly 257 numbers
                // from the stream.
                const auto noise = static_cast<std::uint8_t>(random());
                // Kind 2 reads a byte already written earlier in this bank: at 600 it copies byte
                // 300. At address 0 it reads that byte's own old value.
                bank[at + i] = kind == 0   ? 0
                               : kind == 1 ? static_cast<std::uint8_t>(i % 16 * 3)
                               : kind == 2 ? bank[(at + i) / 2]
                                           : noise;
            }
        }
    }
}

// Every byte of every bank comes straight from the generator, cut to its low 8 bits.
void FillWithNoise(TMachineSnapshot& snapshot, unsigned seed) {
    std::mt19937 random(seed);
    for (TMemoryBank& bank : snapshot.banks) {
        for (std::uint8_t& byte : bank) byte = static_cast<std::uint8_t>(random());
    }
}

TMachineSnapshot SampleMachineSnapshot(TMachineModel machine) {
    TMachineSnapshot snapshot;
    snapshot.machine = machine;
    // 251 does not divide 256, so the pattern drifts against 256-byte pages, and the bank term
    // shifts it per bank. For example, bank 2 at address 300 holds 300 % 251 + 34 = 83. Bank 7 at
    // 250 gives 369, which wraps to 113.
    for (std::size_t bank = 0; bank < 8; ++bank) {
        for (std::size_t at = 0; at < kBankSize; ++at) {
            snapshot.banks[bank][at] = static_cast<std::uint8_t>(at % 251 + bank * 17);
        }
    }
    snapshot.registers = {0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789, 0x789A, 0x89AB, 0x9ABC,
                          0xABCD, 0xF000, 0x8123, 0x3F,   0x95,   true,   true,   1};
    snapshot.ulaOutput = 0x02;
    // Only a 128K machine gets a paging value, sound registers set to their own index 0 to 15, and
    // register 14 selected; a 48K keeps the snapshot's defaults for these.
    if (snapshot.Is128K()) {
        snapshot.pagingPort = 0x13;
        for (std::uint8_t n = 0; n < 16; ++n) snapshot.soundRegisters[n] = n;
        snapshot.soundRegisterSelected = 14;
    }
    return snapshot;
}

std::vector<std::uint8_t> MachineSnapshotFileBytes(const TMachineSnapshot& snapshot,
                                                   const std::string& extension,
                                                   const TMachineSnapshotFileExtras& extras) {
    StartLibspectrum();
    libspectrum_snap* snap = libspectrum_snap_alloc();
    // An extras.model other than unknown replaces the model the snapshot's size picks.
    libspectrum_machine model =
        snapshot.Is128K() ? LIBSPECTRUM_MACHINE_128 : LIBSPECTRUM_MACHINE_48;
    if (extras.model != LIBSPECTRUM_MACHINE_UNKNOWN) model = extras.model;
    libspectrum_snap_set_machine(snap, model);
    // All eight banks are copied into fresh libspectrum buffers whatever the model.
    for (int bank = 0; bank < 8; ++bank) {
        auto* page = libspectrum_new(libspectrum_byte, kBankSize);
        std::copy_n(snapshot.banks[static_cast<std::size_t>(bank)].begin(), kBankSize, page);
        libspectrum_snap_set_pages(snap, bank, page);
    }
    const TZ80Registers& r = snapshot.registers;
    // A is the high byte of af and F the low one: an af of 0xABCD gives A 0xAB and F 0xCD. The
    // alternate pair splits the same way.
    libspectrum_snap_set_a(snap, static_cast<libspectrum_byte>(r.af >> 8));
    libspectrum_snap_set_f(snap, static_cast<libspectrum_byte>(r.af));
    libspectrum_snap_set_bc(snap, r.bc);
    libspectrum_snap_set_de(snap, r.de);
    libspectrum_snap_set_hl(snap, r.hl);
    libspectrum_snap_set_a_(snap, static_cast<libspectrum_byte>(r.afAlt >> 8));
    libspectrum_snap_set_f_(snap, static_cast<libspectrum_byte>(r.afAlt));
    libspectrum_snap_set_bc_(snap, r.bcAlt);
    libspectrum_snap_set_de_(snap, r.deAlt);
    libspectrum_snap_set_hl_(snap, r.hlAlt);
    libspectrum_snap_set_ix(snap, r.ix);
    libspectrum_snap_set_iy(snap, r.iy);
    libspectrum_snap_set_sp(snap, r.sp);
    libspectrum_snap_set_pc(snap, r.pc);
    libspectrum_snap_set_i(snap, r.i);
    libspectrum_snap_set_r(snap, r.r);
    libspectrum_snap_set_iff1(snap, r.iff1);
    libspectrum_snap_set_iff2(snap, r.iff2);
    libspectrum_snap_set_im(snap, r.interruptMode);
    libspectrum_snap_set_out_ula(snap, snapshot.ulaOutput);
    // The paging and sound values are set for every model; on a 48K snapshot they are the defaults
    // SampleMachineSnapshot left.
    libspectrum_snap_set_out_128_memoryport(snap, snapshot.pagingPort);
    for (int n = 0; n < 16; ++n) {
        libspectrum_snap_set_ay_registers(snap, n,
                                          snapshot.soundRegisters[static_cast<std::size_t>(n)]);
    }
    libspectrum_snap_set_out_ay_registerport(snap, snapshot.soundRegisterSelected);
    libspectrum_snap_set_tstates(snap, extras.frameTStates);
    // Marks Interface 1 both active and paged.
    if (extras.interface1Paged) {
        libspectrum_snap_set_interface1_active(snap, 1);
        libspectrum_snap_set_interface1_paged(snap, 1);
    }
    // One custom ROM page of kBankSize zero bytes.
    if (extras.customRom) {
        libspectrum_snap_set_custom_rom(snap, 1);
        libspectrum_snap_set_custom_rom_pages(snap, 1);
        auto* rom = libspectrum_new0(libspectrum_byte, kBankSize);
        libspectrum_snap_set_roms(snap, 0, rom);
        libspectrum_snap_set_rom_length(snap, 0, kBankSize);
    }
    libspectrum_byte* buffer = nullptr;
    std::size_t length = 0;
    int flags = 0;
    const libspectrum_error error =
        libspectrum_snap_write(&buffer, &length, &flags, snap, FormatOf(extension), nullptr, 0);
    // The snap is freed before the error check, so both the failing path and the succeeding path
    // release it.
    libspectrum_snap_free(snap);
    // The output buffer is released before the throw so a failed write does not keep it.
    if (error != LIBSPECTRUM_ERROR_NONE) {
        libspectrum_free(buffer);
        throw std::runtime_error("libspectrum could not write the " + extension + " snapshot");
    }
    // The bytes are copied out first, because the buffer is freed right after.
    std::vector<std::uint8_t> bytes(buffer, buffer + length);
    libspectrum_free(buffer);
    return bytes;
}
