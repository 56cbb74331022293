/*
 * Turns a TMachineSnapshot into a .z80, .sna or .szx file through libspectrum. The path's
 * extension picks the format. The machine's banks, registers and port bytes are copied into a
 * libspectrum snapshot, which libspectrum encodes into a buffer, and the bytes reach disk through
 * a TReplacementFile that is written and then committed. The library is started before any call
 * into it, and a complaint text is set just before the write so that a failure can be reported.
 * Whatever the chosen format could not hold comes back to the caller as one sentence.
 */
#include "machine_snapshot_writer.h"

#include <libspectrum.h>

#include <algorithm>
#include <memory>

#include "errors.h"
#include "file_name.h"
#include "libspectrum_session.h"
#include "replacement_file.h"

namespace {

// Lets unique_ptr free the libspectrum snapshot on every way out of WriteMachineSnapshot,
// including the throw after a failed write.
struct TSnapDeleter {
    void operator()(libspectrum_snap* snap) const { libspectrum_snap_free(snap); }
};

// The extension is compared upper-cased, so "game.z80" and "GAME.Z80" both give Z80. Any other
// extension, or none, gives unknown, which IsWritableMachineSnapshotPath turns into false.
libspectrum_id_t FormatOf(const std::string& path) {
    const std::string extension = UpperExtension(path);
    if (extension == ".Z80") return LIBSPECTRUM_ID_SNAPSHOT_Z80;
    if (extension == ".SNA") return LIBSPECTRUM_ID_SNAPSHOT_SNA;
    if (extension == ".SZX") return LIBSPECTRUM_ID_SNAPSHOT_SZX;
    return LIBSPECTRUM_ID_UNKNOWN;
}

void SetRegisters(libspectrum_snap* snap, const TZ80Registers& r) {
    // af holds A in its high byte and F in its low one, so 0x1234 gives A 0x12 and F 0x34. The
    // alternate pair is split the same way.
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
    libspectrum_snap_set_halted(snap, r.halted);
}

}  // namespace

bool IsWritableMachineSnapshotPath(const std::string& path) {
    return FormatOf(path) != LIBSPECTRUM_ID_UNKNOWN;
}

std::vector<std::string> WriteMachineSnapshot(const TMachineSnapshot& snapshot,
                                              std::uint32_t frameTStates, const std::string& path) {
    StartLibspectrum();
    std::unique_ptr<libspectrum_snap, TSnapDeleter> snap(libspectrum_snap_alloc());
    libspectrum_snap_set_machine(
        snap.get(), snapshot.Is128K() ? LIBSPECTRUM_MACHINE_128 : LIBSPECTRUM_MACHINE_48);
    // All eight banks are copied, even for a 48K machine. Each goes into its own buffer from
    // libspectrum_new before it is handed to the snapshot.
    for (int bank = 0; bank < 8; ++bank) {
        auto* page = libspectrum_new(libspectrum_byte, kBankSize);
        const TMemoryBank& source = snapshot.banks[static_cast<std::size_t>(bank)];
        std::copy(source.begin(), source.end(), page);
        libspectrum_snap_set_pages(snap.get(), bank, page);
    }
    SetRegisters(snap.get(), snapshot.registers);
    libspectrum_snap_set_out_ula(snap.get(), snapshot.ulaOutput);
    // frameTStates is where in the television frame the machine stood, passed through as given.
    libspectrum_snap_set_tstates(snap.get(), frameTStates);
    // The paging port, the sixteen AY registers and the selected AY register are set only for a
    // 128K machine. A 48K snapshot leaves them as libspectrum_snap_alloc gave them.
    if (snapshot.Is128K()) {
        libspectrum_snap_set_out_128_memoryport(snap.get(), snapshot.pagingPort);
        for (int n = 0; n < 16; ++n) {
            libspectrum_snap_set_ay_registers(snap.get(), n,
                                              snapshot.soundRegisters[static_cast<std::size_t>(n)]);
        }
        libspectrum_snap_set_out_ay_registerport(snap.get(), snapshot.soundRegisterSelected);
    }
    libspectrum_byte* buffer = nullptr;
    std::size_t length = 0;
    int flags = 0;
    // Set just before the write so that LibspectrumComplaint has a message to report if
    // libspectrum_snap_write fails.
    SetLibspectrumComplaint("libspectrum could not write it");
    const libspectrum_error error =
        libspectrum_snap_write(&buffer, &length, &flags, snap.get(), FormatOf(path), nullptr, 0);
    // The buffer is wrapped at once, so it is freed both when the write failed and when the file
    // write below throws.
    const std::unique_ptr<libspectrum_byte, void (*)(void*)> written(buffer, libspectrum_free);
    if (error != LIBSPECTRUM_ERROR_NONE) {
        throw TransferError("Cannot write snapshot \"" + path + "\": " + LibspectrumComplaint());
    }
    // The replacement file is given the temporary name path + ".$$$" and the final path. Commit is
    // reached only after Write has taken the whole buffer.
    TReplacementFile file(path + ".$$$", path);
    file.Write(buffer, length);
    file.Commit();
    std::vector<std::string> lost;
    // For "save.sna", UpperExtension gives ".SNA" and substr(1) drops the dot, so the note begins
    // "The SNA format cannot hold".
    if (flags & LIBSPECTRUM_FLAG_SNAPSHOT_MAJOR_INFO_LOSS) {
        lost.push_back("The " + UpperExtension(path).substr(1) +
                       " format cannot hold all of this machine's state (libspectrum says "
                       "some was lost); .szx holds it all.");
    }
    return lost;
}
