// Comparing secrets without leaking where they differ.
#pragma once

#include <cstdint>
#include <vector>

namespace tessary {

// True when both hold the same bytes. Every byte is compared, whatever the first difference;
// only the lengths (which are not secret) may end the comparison early.
bool constant_time_equal(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace tessary
