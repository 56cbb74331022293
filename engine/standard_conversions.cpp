#include "standard_conversions.h"

#include "basic_text.h"
#include "headerless_file.h"
#include "screen_file.h"
#include "tape_image.h"

TConversions StandardConversions() {
    return {[](const std::string& saved, TSaveFormat) { ConvertToBasicText(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToScr(saved); },
            [](const std::string& saved, TSaveFormat) { ConvertToHeaderless(saved); },
            ConvertToTape};
}
