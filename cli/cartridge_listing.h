#pragma once

#include <ostream>

#include "cartridge_catalogue.h"
#include "cartridge_image.h"

// The cartridge's name, its files (name, kind, length, and whether each is whole) and the
// free sectors.
void PrintCartridgeCatalogue(const TCartridgeCatalogue& catalogue, std::ostream& out);

// One line a sector in the image's order: its number, what it holds and whether its
// checksums hold.
void PrintSectorStates(const TCartridgeImage& image, std::ostream& out);
