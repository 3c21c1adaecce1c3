#pragma once
// The one type every layer shares: a text is a string of bytes, 8-bit character codes 0-255, one byte per
// character, in the system's character set.

#include <string>

using ByteString = std::string;
