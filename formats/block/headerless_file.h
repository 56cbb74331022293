#pragma once

#include <string>

#include "conversion_paths.h"

// Writes the data bytes of the snapshot in paths.snapshot alone to paths.target.
void WriteHeaderless(const TConversionPaths& paths);

// Replaces the snapshot saved at savedPath with its data bytes alone.
void ConvertToHeaderless(const std::string& savedPath);
