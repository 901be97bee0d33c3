#pragma once
// Form of a program binary file: the driver's bytes, then a trailer that lets a reader
// refuse a cut, damaged or foreign file before the driver ever sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex::opencl::impl {

inline constexpr std::string_view kBinaryTrailerMagic = "LDXCLB01";
inline constexpr std::size_t kBinaryTrailerSize = 32;  // magic, length, FNV-1a of the bytes, driver key

// Names the driver build and device that made a binary.
std::uint64_t driver_key(const Context& context);

std::string encode_binary_file(std::string_view binary, std::uint64_t key);
// The driver's bytes when the trailer matches them and the driver key; nothing otherwise.
std::optional<std::string_view> decode_binary_file(std::string_view file, std::uint64_t key);

}  // namespace lumidrex::opencl::impl
