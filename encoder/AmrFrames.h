// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The sizes of the AMR frames packed one after the other in a sample, each
// with its frame-type byte, as the storage format lays them out (3GPP TS
// 26.101, RFC 4867 section 5). A frame that would run past the end takes
// what is left; the sizes always add up to the sample's size.
std::vector<size_t> AmrFrameSizes(const uint8_t* data, size_t size, bool wideband);
