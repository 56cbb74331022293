#pragma once

#include <string>

#include "conversions.h"

// The listing, screen file, headerless file and tape image that a completed receive makes.
TConversions StandardConversions();

// The same for the k-th block of the tape image at imagePath (a .tap or .tzx), received into
// a step file of its own beside it (StepFileBeside): its tape step adds the block to the end
// of the image, named after it, then removes the step file. The image's own blocks are kept.
// As the step file is gone, a listing or screen is named after the image and k
// (NAME.tap-k.BAS); an existing one is replaced only with replaceSideFiles.
TConversions AddingToTapeImage(const std::string& imagePath, int block, bool replaceSideFiles);

// Where the k-th block of a tape image is received: NAME-k.ext beside it.
std::string StepFileBeside(const std::string& imagePath, int block);

// The first block number from 2 whose step file and side files beside the tape image are
// all free.
int FreeBlockNumberBeside(const std::string& imagePath);
