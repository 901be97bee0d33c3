/*
 * Appends a 32-byte trailer to a program binary and checks it when the file is read back. Encoding
 * and decoding must agree on the offsets: magic at 0, length at 8, hash at 16, key at 24.
 */
#include "BinaryFile.h"

#include <cstring>

#include "lumidrex/core/Hash.h"
#include "lumidrex/gpu/opencl/Program.h"

namespace lumidrex::opencl::impl {
namespace {

void put_u64(std::string& out, std::uint64_t v) {
  // Least significant byte first on any host: 258 is stored as 2, 1 and six zeros.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t get_u64(std::string_view in) {
  std::uint64_t v = 0;
  // The cast stops a signed char from spreading its sign bit into v. The view must hold at least 8
  // bytes.
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
  return v;
}

std::string device_text(cl_device_id device, cl_device_info what) {
  std::size_t size = 0;
  if (clGetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0) return {};
  std::string text(size, '\0');
  if (clGetDeviceInfo(device, what, size, text.data(), nullptr) != CL_SUCCESS) return {};
  // The reported size counts the terminating zero, which must not enter the key.
  return text.substr(0, text.find('\0'));
}

}  // namespace

// Binaries of one driver build only: a driver update or another runtime starts afresh.
std::uint64_t driver_key(const Context& context) {
  const auto device = context.get_device_id();
  return fnv1a64(device_text(device, CL_DRIVER_VERSION) + "\n" + device_text(device, CL_DEVICE_VERSION) + "\n" +
                 get_device_name(context));
}

std::string encode_binary_file(std::string_view binary, std::uint64_t key) {
  std::string out;
  out.reserve(binary.size() + kBinaryTrailerSize);
  out.append(binary);
  out.append(kBinaryTrailerMagic);
  put_u64(out, binary.size());
  put_u64(out, fnv1a64(binary));
  put_u64(out, key);
  return out;
}

std::optional<std::string_view> decode_binary_file(std::string_view file, std::uint64_t key) {
  // Also refuses a bare trailer, so a decoded binary is never empty.
  if (file.size() <= kBinaryTrailerSize) return std::nullopt;
  const std::size_t length = file.size() - kBinaryTrailerSize;
  const std::string_view trailer = file.substr(length);
  if (trailer.substr(0, 8) != kBinaryTrailerMagic) return std::nullopt;
  if (get_u64(trailer.substr(8)) != length) return std::nullopt;
  if (get_u64(trailer.substr(24)) != key) return std::nullopt;
  const std::string_view binary = file.substr(0, length);
  // Left until last because it reads the whole binary.
  if (get_u64(trailer.substr(16)) != fnv1a64(binary)) return std::nullopt;
  // Points into file, whose bytes must outlive the result.
  return binary;
}

}  // namespace lumidrex::opencl::impl
