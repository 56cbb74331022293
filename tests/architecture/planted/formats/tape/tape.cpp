// A format that reaches up into the engine: the check must refuse it.
#include "receive.h"
