#include "standard_conversions.h"

#include <filesystem>

#include "basic_text.h"
#include "errors.h"
#include "headerless_file.h"
#include "screen_file.h"
#include "tape_image.h"

TConversions StandardConversions() {
    return {[](const std::string& saved, TSaveFormat) { ConvertToBasicText(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToScr(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToHeaderless(saved); },
            ConvertToTape};
}

namespace {

constexpr const char* kSideExtensions[] = {".BAS", ".SCR"};

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string SideFile(const std::string& imagePath, int block, const std::string& extension) {
    return imagePath + "-" + std::to_string(block) + extension;
}

// Moves what step made beside the step file to its name after the image.
TConversions::Step NamedAfterImage(TConversions::Step step, const std::string& imagePath, int block,
                                   const std::string& extension, bool replaceSideFiles) {
    return [=](const std::string& saved, TSaveFormat format) {
        step(saved, format);
        const std::string made = saved + extension;
        if (!Exists(made)) return;
        const std::string wanted = SideFile(imagePath, block, extension);
        if (!replaceSideFiles && Exists(wanted)) {
            throw TransferError(wanted + " exists already; " + made + " keeps the block's " +
                                (extension == ".BAS" ? "listing" : "screen"));
        }
        std::error_code error;
        std::filesystem::rename(made, wanted, error);
        if (error) ThrowFileError("Cannot rename file", made, error.value());
    };
}

}  // namespace

TConversions AddingToTapeImage(const std::string& imagePath, int block, bool replaceSideFiles) {
    TConversions conversions = StandardConversions();
    conversions.basicText =
        NamedAfterImage(conversions.basicText, imagePath, block, ".BAS", replaceSideFiles);
    conversions.screen =
        NamedAfterImage(conversions.screen, imagePath, block, ".SCR", replaceSideFiles);
    conversions.tape = [imagePath](const std::string& saved, TSaveFormat format) {
        AppendToTapeImage(saved, imagePath, format);
        std::error_code error;
        if (!std::filesystem::remove(saved, error) && error) {
            ThrowFileError("Cannot remove file", saved, error.value());
        }
    };
    conversions.tapeTitle = "Adding the block to " + imagePath;
    return conversions;
}

std::string StepFileBeside(const std::string& imagePath, int block) {
    const std::filesystem::path path(imagePath);
    const std::string name =
        path.stem().string() + "-" + std::to_string(block) + path.extension().string();
    return (path.parent_path() / name).string();
}

int FreeBlockNumberBeside(const std::string& imagePath) {
    for (int block = 2;; ++block) {
        bool free = !Exists(StepFileBeside(imagePath, block));
        for (const char* extension : kSideExtensions) {
            free = free && !Exists(SideFile(imagePath, block, extension));
        }
        if (free) return block;
    }
}
