#pragma once
// Bytes of a file, of what a device received, of what it must receive.
#include <vector>

using Bytes = std::vector<unsigned char>;
