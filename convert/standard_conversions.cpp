/*
 * Bundles the four conversions in a fixed order: BASIC text, SCR, headerless, tape image.
 */
#include "standard_conversions.h"

#include "basic_text.h"
#include "headerless_file.h"
#include "screen_file.h"
#include "tape_image.h"

TConversions StandardConversions() {
    return {ConvertToBasicText, ConvertToScr, ConvertToHeaderless, ConvertToTape};
}
