/*
 * Moves microdrive cartridges between .mdr files and TCartridgeImage through libspectrum. Reading
 * lets ReadLibraryInput check the extension and content, insists on whole sectors before
 * libspectrum parses the bytes, then copies out the write-protect flag and each sector. Writing
 * loads the image into a fresh libspectrum microdrive, has the library serialise it, and puts the
 * result in place through a replacement file. Both paths hold the library's microdrive in a
 * TMicrodrive, so it is freed on every exit, thrown errors included.
 */
#include "cartridge_image.h"

#include <libspectrum.h>

#include <memory>

#include "errors.h"
#include "library_input.h"
#include "libspectrum_session.h"
#include "replacement_file.h"

namespace {

// Lets unique_ptr release a libspectrum microdrive with the library's own free function.
struct TMicrodriveDeleter {
    void operator()(libspectrum_microdrive* microdrive) const {
        libspectrum_microdrive_free(microdrive);
    }
};
using TMicrodrive = std::unique_ptr<libspectrum_microdrive, TMicrodriveDeleter>;

TMicrodrive NewMicrodrive() {
    StartLibspectrum();
    TMicrodrive microdrive(libspectrum_microdrive_alloc());
    if (!microdrive) throw TransferError("Out of memory for a microdrive image");
    return microdrive;
}

// Whole sectors and the write-protect byte, or the image is not one libspectrum should see.
void CheckImageSize(std::size_t size, const std::string& refusal) {
    // Example: 180 sectors make 180 × 543 + 1 = 97741 bytes, and 97741 / 543 is 180 with 1 left
    // over; a file of 97740 bytes leaves 0 and is refused.
    const std::size_t sectors = size / kSectorSize;
    if (size % kSectorSize != 1 || sectors == 0 || sectors > kMostImageSectors) {
        throw TransferError(
            refusal + ": an .mdr file holds 1 to " + std::to_string(kMostImageSectors) +
            " sectors of " + std::to_string(kSectorSize) +
            " bytes and one more byte, but this one has " + std::to_string(size) + " bytes");
    }
}

}  // namespace

TCartridgeImage ReadCartridgeImage(const std::string& path) {
    const std::string refusal = "Cannot read microdrive image \"" + path + "\"";
    TLibraryInput input = ReadLibraryInput(path, TImageClass::Cartridge, refusal);
    CheckImageSize(input.bytes.size(), refusal);
    TMicrodrive microdrive = NewMicrodrive();
    if (libspectrum_microdrive_mdr_read(microdrive.get(), input.bytes.data(), input.bytes.size()) !=
        LIBSPECTRUM_ERROR_NONE) {
        throw TransferError(refusal + ": " + LibspectrumComplaint());
    }
    TCartridgeImage image;
    image.writeProtected = libspectrum_microdrive_write_protect(microdrive.get()) != 0;
    const std::size_t count = libspectrum_microdrive_cartridge_len(microdrive.get());
    image.sectors.resize(count);
    // Sector s's byte i sits at s × 543 + i in the library's flat store, so byte 0 of the third
    // sector is at 1086.
    for (std::size_t s = 0; s < count; ++s) {
        for (std::size_t i = 0; i < kSectorSize; ++i) {
            image.sectors[s].bytes[i] =
                libspectrum_microdrive_data(microdrive.get(), s * kSectorSize + i);
        }
    }
    return image;
}

void WriteCartridgeImage(const TCartridgeImage& image, const std::string& path) {
    if (image.sectors.empty() || image.sectors.size() > kMostImageSectors) {
        throw TransferError("Cannot write microdrive image \"" + path + "\" of " +
                            std::to_string(image.sectors.size()) + " sectors: an .mdr holds 1 to " +
                            std::to_string(kMostImageSectors));
    }
    TMicrodrive microdrive = NewMicrodrive();
    // The check above keeps the count at 254 or less, so it fits the byte the library takes.
    libspectrum_microdrive_set_cartridge_len(microdrive.get(),
                                             static_cast<libspectrum_byte>(image.sectors.size()));
    libspectrum_microdrive_set_write_protect(microdrive.get(), image.writeProtected ? 1 : 0);
    for (std::size_t s = 0; s < image.sectors.size(); ++s) {
        for (std::size_t i = 0; i < kSectorSize; ++i) {
            libspectrum_microdrive_set_data(microdrive.get(), s * kSectorSize + i,
                                            image.sectors[s].bytes[i]);
        }
    }
    libspectrum_byte* buffer = nullptr;
    std::size_t length = 0;
    libspectrum_microdrive_mdr_write(microdrive.get(), &buffer, &length);
    // The buffer the library allocated is released with libspectrum_free when owned goes out of
    // scope, also when the write below throws.
    const std::unique_ptr<libspectrum_byte, decltype(&libspectrum_free)> owned(buffer,
                                                                               libspectrum_free);
    TReplacementFile file(path + ".$$$", path);
    file.Write(buffer, length);
    file.Commit();
}
