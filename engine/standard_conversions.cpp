/*
 * Builds the sets of steps run on a completed receive: the standard set, or one whose tape step
 * appends to an existing image.
 */
#include "standard_conversions.h"

#include <filesystem>

#include "basic_text.h"
#include "errors.h"
#include "headerless_file.h"
#include "screen_file.h"
#include "tape_image.h"

TConversions StandardConversions() {
    // The first three converters take only the saved path, so each one is wrapped to ignore the
    // format.
    return {[](const std::string& saved, TSaveFormat) { ConvertToBasicText(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToScr(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToHeaderless(saved); },
            ConvertToTape};
}

TConversions AddingToTapeImage(const std::string& imagePath) {
    TConversions conversions = StandardConversions();
    conversions.tape = [imagePath](const std::string& saved, TSaveFormat format) {
        AppendToTapeImage(saved, imagePath, format);
        std::error_code error;
        // A false result with no error means the file was already gone, which is not treated as a
        // failure here.
        if (!std::filesystem::remove(saved, error) && error) {
            ThrowFileError("Cannot remove file", saved, error.value());
        }
    };
    conversions.tapeTitle = "Adding the block to " + imagePath;
    return conversions;
}

std::string FreeNameBeside(const std::string& imagePath) {
    const std::filesystem::path path(imagePath);
    // For games/x.tap this tries games/x-2.tap, then games/x-3.tap, and so on; symlink_status
    // makes a dangling link count as taken.
    for (int number = 2;; ++number) {
        const std::filesystem::path side =
            path.parent_path() /
            (path.stem().string() + "-" + std::to_string(number) + path.extension().string());
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(side, error))) {
            return side.string();
        }
    }
}
