/*
 * Binds arguments to an OpenCL kernel and records what was bound for the current launch.
 * begin_launch clears the record, the setters fill it through mark(), and require_all_arguments
 * and aliased_outputs read it before end_launch drops the outputs. Three things are tracked per
 * launch: which slots are set, which memory object sits in each, and which textures the kernel
 * writes. What the kernel itself declares as written is queried once, in the constructor.
 */
#include "CommandEncoder.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "FunctionImpl.h"
#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex::opencl {
namespace {

// N must be at least the size of the value. Slots beyond it stay zero, so a bool3 of true, false,
// true becomes 1, 0, 1, 0.
template <std::size_t N, class T>
std::array<std::int32_t, N> widen(const T& value) {
  std::array<std::int32_t, N> out{};
  for (std::size_t i = 0; i < value.size(); ++i) out[i] = static_cast<std::int32_t>(value[i]);
  return out;
}

// The count is separate from N so that a float3 can fill three of four slots and leave the last at
// zero.
template <std::size_t N, class T>
std::array<float, N> floats(const T& value, std::size_t count) {
  std::array<float, N> out{};
  for (std::size_t i = 0; i < count; ++i) out[i] = value(i);
  return out;
}

// Per argument, whether the kernel writes it: a write_only or read_write image. Empty when the
// program carries no argument information (the outputs are then the set_output ones).
std::vector<bool> written_arguments(cl_kernel kernel) {
  std::vector<bool> written;
  cl_uint count = 0;
  if (!kernel || clGetKernelInfo(kernel, CL_KERNEL_NUM_ARGS, sizeof count, &count, nullptr) != CL_SUCCESS) return written;
  for (cl_uint i = 0; i < count; ++i) {
    cl_kernel_arg_access_qualifier access = CL_KERNEL_ARG_ACCESS_NONE;
    // One failed query discards the answers gathered so far, so the list is either complete or
    // empty. Buffers and plain values report no access qualifier and count as not written.
    if (clGetKernelArgInfo(kernel, i, CL_KERNEL_ARG_ACCESS_QUALIFIER, sizeof access, &access, nullptr) != CL_SUCCESS)
      return {};
    written.push_back(access == CL_KERNEL_ARG_ACCESS_WRITE_ONLY || access == CL_KERNEL_ARG_ACCESS_READ_WRITE);
  }
  return written;
}

}  // namespace

CommandEncoder::CommandEncoder(cl_kernel kernel, const impl::Function& function)
    : kernel_(kernel), function_(function), written_(written_arguments(kernel)) {}

// Falls back to 16 when the kernel is null or the driver does not answer. A work_group_limit of 0
// means no limit; otherwise the smaller value wins, so a limit of 64 on a kernel that allows 256
// gives 64, and a limit of 512 gives 256.
std::uint64_t CommandEncoder::get_max_work_group_size() const {
  std::size_t size = 0;
  if (!kernel_ || clGetKernelWorkGroupInfo(kernel_, function_.command.context.get_device_id(),
                                           CL_KERNEL_WORK_GROUP_SIZE, sizeof size, &size, nullptr) != CL_SUCCESS)
    return 16;
  const std::uint64_t limit = function_.work_group_limit;
  return limit != 0 && limit < size ? limit : size;
}

void CommandEncoder::set(const StreamColorSpace& value, std::uint32_t index) {
  const auto bytes = value.device_form();
  set(bytes.data(), bytes.size(), index);
}

// Booleans and 3-vectors cross as 32-bit integers; a 3-vector takes 16 bytes with a zero fourth.
void CommandEncoder::set(const math::bool4& v, std::uint32_t i) { const auto b = widen<4>(v); set(b.data(), 16, i); }
void CommandEncoder::set(const math::bool3& v, std::uint32_t i) { const auto b = widen<4>(v); set(b.data(), 16, i); }
void CommandEncoder::set(const math::bool2& v, std::uint32_t i) { const auto b = widen<2>(v); set(b.data(), 8, i); }
void CommandEncoder::set(const math::int4& v, std::uint32_t i) { set(v.data(), 16, i); }
void CommandEncoder::set(const math::int3& v, std::uint32_t i) { const auto b = widen<4>(v); set(b.data(), 16, i); }
void CommandEncoder::set(const math::int2& v, std::uint32_t i) { set(v.data(), 8, i); }
void CommandEncoder::set(const math::uint4& v, std::uint32_t i) { set(v.data(), 16, i); }
// OpenCL gives a 3-vector the size of a 4-vector, so passing 12 bytes would be refused as a wrong
// argument size.
void CommandEncoder::set(const math::uint3& v, std::uint32_t i) {
  const std::array<std::uint32_t, 4> b = {v[0], v[1], v[2], 0};
  set(b.data(), 16, i);
}
void CommandEncoder::set(const math::uint2& v, std::uint32_t i) { set(v.data(), 8, i); }
void CommandEncoder::set(const math::float4x4& v, std::uint32_t i) { set(v.memptr(), 64, i); }
// Nine packed floats, without the padding that a lone float3 gets, so the kernel side must take 36
// bytes too.
void CommandEncoder::set(const math::float3x3& v, std::uint32_t i) { set(v.memptr(), 36, i); }
void CommandEncoder::set(const math::float2x2& v, std::uint32_t i) { set(v.memptr(), 16, i); }
void CommandEncoder::set(const math::float4& v, std::uint32_t i) { const auto b = floats<4>(v, 4); set(b.data(), 16, i); }
void CommandEncoder::set(const math::float3& v, std::uint32_t i) { const auto b = floats<4>(v, 3); set(b.data(), 16, i); }
void CommandEncoder::set(const math::float2& v, std::uint32_t i) { const auto b = floats<2>(v, 2); set(b.data(), 8, i); }
// OpenCL C does not allow bool as a kernel argument type, hence the 32-bit integer.
void CommandEncoder::set(bool v, std::uint32_t i) {
  const std::int32_t b = v ? 1 : 0;
  set(&b, 4, i);
}

// The vector, matrix and bool setters all end here. clSetKernelArg copies the bytes before it
// returns, which is why those setters may pass temporaries. The size must equal that of the
// kernel's parameter, or the call throws.
void CommandEncoder::set(const void* bytes, std::uint64_t size, std::uint32_t index) {
  const std::string& name = function_.kernel_name;
  if (!kernel_) throw std::runtime_error("Unable to pass bytes to null kernel " + name);
  if (!bytes)
    throw std::runtime_error("Unable to pass to kernel " + name + " the memory object at index: " + std::to_string(index));
  const cl_int status = clSetKernelArg(kernel_, index, size, bytes);
  if (status != CL_SUCCESS)
    throw std::runtime_error("Unable to pass to kernel " + name + " bytes at index: " + std::to_string(index) +
                             ", error code: " + std::to_string(status));
  mark(index);
}

void CommandEncoder::set(const std::shared_ptr<MemoryHolder>& buffer, std::uint32_t index) {
  const std::string& name = function_.kernel_name;
  if (!kernel_) throw std::runtime_error("Unable to pass memory to null kernel " + name);
  const void* handle = buffer ? buffer->get_memory() : nullptr;
  if (!handle || clSetKernelArg(kernel_, index, sizeof(cl_mem), &handle) != CL_SUCCESS)
    throw std::runtime_error("Unable to pass to kernel " + name + " the memory object at index: " + std::to_string(index));
  // mark() clears the slot's memory entry, so the handle has to be stored after it, not before.
  mark(index);
  memory_[index] = handle;
}

void CommandEncoder::set(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) {
  // An index beyond written_, as when the program has no argument information, counts as read
  // only; the caller then needs set_output for a written texture.
  bind(texture, index, index < written_.size() && written_[index]);
}

void CommandEncoder::set_output(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) {
  bind(texture, index, true);
}

void CommandEncoder::bind(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index, bool output) {
  const std::string& name = function_.kernel_name;
  if (!kernel_) throw std::runtime_error("Unable to pass texture to null kernel " + name);
  const void* handle = texture ? texture->get_memory() : nullptr;
  if (!handle)
    throw std::runtime_error("Unable to pass to kernel " + name + " the memory object at index: " + std::to_string(index));
  if (clSetKernelArg(kernel_, index, sizeof(cl_mem), &handle) != CL_SUCCESS)
    throw std::runtime_error("Unable to pass to kernel " + name + " the texture buffer at index: " + std::to_string(index));
  mark(index);
  memory_[index] = handle;
  // Rebinding a slot replaces its earlier output entry, so a slot is listed once at most.
  std::erase_if(outputs_, [index](const Alias& alias) { return alias.index == index; });
  if (output) outputs_.push_back({index, texture});
}

void CommandEncoder::set_local(std::uint64_t bytes, std::uint32_t index) {
  const std::string& name = function_.kernel_name;
  if (!kernel_) throw std::runtime_error("Unable to pass local memory to null kernel " + name);
  // A size with a null pointer asks OpenCL for local memory of that many bytes per work-group; no
  // data is passed.
  const cl_int status = clSetKernelArg(kernel_, index, bytes, nullptr);
  if (status != CL_SUCCESS)
    throw std::runtime_error("Unable to pass to kernel " + name + " local memory at index: " + std::to_string(index) +
                             ", error code: " + std::to_string(status));
  mark(index);
}

// The kernel object itself keeps old argument values between launches. Clearing the record makes a
// slot count as set only if it was set for this launch.
void CommandEncoder::begin_launch() {
  set_.assign(set_.size(), false);
  memory_.assign(memory_.size(), nullptr);
  outputs_.clear();
}

void CommandEncoder::end_launch() { outputs_.clear(); }

// Finds outputs whose memory object is also bound to another slot. With one texture at slot 0 and
// as output at slot 1, the entry for slot 1 is returned, once however many slots share it.
std::vector<CommandEncoder::Alias> CommandEncoder::aliased_outputs() const {
  std::vector<Alias> out;
  for (const auto& output : outputs_) {
    const void* handle = output.texture->get_memory();
    // Setting bytes, local memory or a buffer on a former output slot leaves the old entry in
    // outputs_, and this comparison skips it.
    if (memory_[output.index] != handle) continue;  // rebound since
    for (std::uint32_t i = 0; i < memory_.size(); ++i) {
      if (i != output.index && set_[i] && memory_[i] == handle) {
        out.push_back(output);
        break;
      }
    }
  }
  return out;
}

// Grows both arrays together, which keeps set_ and memory_ the same length; a first call with
// index 5 makes them 6 long. The null entry states that the slot holds no memory object until a
// caller stores one.
void CommandEncoder::mark(std::uint32_t index) {
  if (index >= set_.size()) {
    set_.resize(index + 1, false);
    memory_.resize(index + 1, nullptr);
  }
  set_[index] = true;
  memory_[index] = nullptr;
}

// OpenCL would quietly reuse a value left from an earlier launch, so this checks the record
// instead and names the first slot that was missed. If the argument count cannot be read, the
// check is skipped.
void CommandEncoder::require_all_arguments() {
  if (!kernel_) return;  // the launch itself reports a null kernel
  cl_uint count = 0;
  if (clGetKernelInfo(kernel_, CL_KERNEL_NUM_ARGS, sizeof count, &count, nullptr) != CL_SUCCESS) return;
  for (cl_uint i = 0; i < count; ++i) {
    if (i >= set_.size() || !set_[i]) {
      throw std::runtime_error("Unable to launch kernel " + function_.kernel_name + ": argument " + std::to_string(i) +
                               " was not set");
    }
  }
}

}  // namespace lumidrex::opencl
