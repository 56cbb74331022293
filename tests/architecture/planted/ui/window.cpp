// A window that reads a Spectrum-side program's bytes itself: the check must refuse it.
#include "spectrum/fast_receiver.h"
