#pragma once

#include <string>

// What keeps LOAD *"b" from loading the file at path as it is, in the user's words ("type
// 4, 10 bytes announced, 10 follow", "it holds only 5 bytes"). Empty when it starts with a
// plausible block header (a type from 0 to 3 announcing as many bytes as follow it), and
// for a bare screen, which goes behind a header made for it. Throws TransferError when the
// file cannot be read.
std::string BlockHeaderFault(const std::string& path);

// The sentence about such a file: "<subject> does not start with a block header: <fault>;
// LOAD *"b" will not load it".
std::string NoBlockHeaderText(const std::string& subject, const std::string& fault);
