#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvane::testing {

// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::span<const uint8_t> bytes);

}  // namespace korvane::testing
