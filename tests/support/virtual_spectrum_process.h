#pragma once

#include "child_process.h"

// The virtual_spectrum executable run as a child process.
class TVirtualSpectrumProcess : public TChildProcess {
  public:
    explicit TVirtualSpectrumProcess(const std::vector<std::string>& args,
                                     const std::vector<std::string>& extraEnvironment = {})
        : TChildProcess(VIRTUAL_SPECTRUM_PATH, args, extraEnvironment) {}
};
