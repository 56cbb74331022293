#pragma once

#include <string>

#include "conversions.h"

// The listing, screen file, headerless file and tape image that a completed receive makes.
TConversions StandardConversions();

// The same for a block received into a file of its own beside the tape image at imagePath
// (a .tap or .tzx): its tape step adds the block to the end of that image, named after it,
// then removes the file it was received into. The image's own blocks are kept.
TConversions AddingToTapeImage(const std::string& imagePath);

// A name beside the tape image for a block that will be added to it: NAME-2.ext, or the
// first of NAME-3.ext, NAME-4.ext ... that does not exist.
std::string FreeNameBeside(const std::string& imagePath);
