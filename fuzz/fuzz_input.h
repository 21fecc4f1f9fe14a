#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace busmason::fuzz {

/// The fuzzer's bytes as the text the readers take.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace busmason::fuzz
