#pragma once

#include "conversions.h"

// The listing, screen file, headerless file and tape image that a completed receive makes.
TConversions StandardConversions();
