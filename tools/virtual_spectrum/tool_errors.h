#pragma once

#include <stdexcept>

// The command line is wrong: the user reads the message and the usage hint.
class TUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file cannot be read or written.
class TFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file's contents cannot make the block asked for (wrong size, malformed program).
class TBlockError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The pseudo-terminal or its link cannot be made.
class TPortError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
