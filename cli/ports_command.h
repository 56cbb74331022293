#pragma once

#include <ostream>

// ports: one line per port the window would list; says so on err when there is none.
int RunPorts(std::ostream& out, std::ostream& err);
