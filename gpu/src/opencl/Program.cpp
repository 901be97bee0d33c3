/*
 * Turns OpenCL source into built programs and keeps them in two caches. get_program looks in a map
 * in memory first; on a miss make_program tries the binary file on disk, and only then compiles
 * the source and stores the resulting binary for the next run. A binary that is damaged, foreign
 * or refused by the driver is deleted and the source is used instead. Loading, building and
 * storing run under program_mutex, and the counters behind program_stats record which way the
 * programs came.
 */
#include "lumidrex/gpu/opencl/Program.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

#include "BinaryFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"

namespace lumidrex::opencl {
namespace {

// Atomic because the totals can be read without program_mutex; program_stats loads them one by
// one, so the four may not belong to the same moment.
struct Counters {
  std::atomic<std::uint64_t> source_builds{0}, binary_loads{0}, binaries_stored{0}, binaries_rejected{0};
};

Counters& counters() {
  static Counters c;
  return c;
}

// Full path of the binary file, or empty when the disk cache is off (no folder set).
std::string binary_path(const Context& context, const std::string& source) {
  const std::string folder = opencl_cache_dir();
  if (folder.empty()) return {};
  return folder + "/" + program_binary_name(context, source);
}

std::string build_log(cl_program program, cl_device_id device, std::size_t& length) {
  // The first call asks for the size, the second fetches the text. The size counts the terminating
  // null, so a log "error" gives length 6 but a five-character string.
  length = 0;
  clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &length);
  std::string log(length, '\0');
  if (length > 0) clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, length, log.data(), nullptr);
  return log.substr(0, log.find('\0'));
}

cl_program create_from_source(const Context& context, const std::string& source) {
  const char* text = source.c_str();
  const std::size_t length = source.size();
  cl_int status = CL_SUCCESS;
  cl_program program = clCreateProgramWithSource(context.get_context(), 1, &text, &length, &status);
  context.set_last_error(status);
  if (status != CL_SUCCESS || !program) throw std::runtime_error("Unable to create OpenCL program from exampleKernel.cl");
  return program;
}

// Builds for the context's device; on failure logs, releases and throws with what_prefix.
void build(const Context& context, cl_program program, const std::string& what_prefix) {
  cl_device_id device = context.get_device_id();
  const cl_int status = clBuildProgram(program, 1, &device, kProgramBuildOptions, nullptr, nullptr);
  context.set_last_error(status);
  if (status == CL_SUCCESS) return;
  std::size_t length = 0;
  const std::string log = build_log(program, device, length);
  // On failure the program is already released here, so callers must not release it again.
  clReleaseProgram(program);
  log_error(true, "OpenCL Function build Error[%i]: %s", status, log.c_str());
  throw std::runtime_error(what_prefix + ": \n[" + std::to_string(length) + "] " + log);
}

std::string program_binary(const Context& context, cl_program program) {
  cl_uint devices = 0;
  if (clGetProgramInfo(program, CL_PROGRAM_NUM_DEVICES, sizeof(devices), &devices, nullptr) != CL_SUCCESS ||
      devices == 0)
    throw std::runtime_error("Unable to get CL_PROGRAM_NUM_DEVICES");
  std::vector<std::size_t> sizes(devices);
  if (clGetProgramInfo(program, CL_PROGRAM_BINARY_SIZES, sizes.size() * sizeof(std::size_t), sizes.data(),
                       nullptr) != CL_SUCCESS)
    throw std::runtime_error("Unable to get CL_PROGRAM_BINARY_SIZES");
  std::vector<std::vector<unsigned char>> storage(devices);
  std::vector<unsigned char*> pointers(devices);
  for (cl_uint i = 0; i < devices; ++i) {
    storage[i].resize(sizes[i]);
    pointers[i] = storage[i].data();
  }
  const cl_int status =
      clGetProgramInfo(program, CL_PROGRAM_BINARIES, pointers.size() * sizeof(unsigned char*), pointers.data(), nullptr);
  context.set_last_error(status);
  if (status != CL_SUCCESS) throw std::runtime_error("Unable to get CL_PROGRAM_BINARIES");
  return std::string(reinterpret_cast<const char*>(storage[0].data()), storage[0].size());
}

// Writes under a temporary name and renames, so readers never see half a file. A file that
// cannot be written (missing or read-only folder) is not reported.
void write_binary(const Context& context, const std::string& path, const std::string& binary) {
  if (path.empty() || binary.empty()) return;
  // write_file_atomically gives a true value on failure, so binaries_stored counts finished files
  // only. The driver key is encoded with the binary, and load_binary passes its own key when
  // decoding.
  if (write_file_atomically(path, impl::encode_binary_file(binary, impl::driver_key(context)))) return;
  ++counters().binaries_stored;
}

// A program from the binary file, or null when the file is missing or refused (then removed).
cl_program load_binary(const Context& context, const std::string& path) {
  if (path.empty()) return nullptr;
  const auto file = read_file(path);
  if (!file) return nullptr;
  // Removing the file lets make_program's later store put a fresh one in its place, and spares the
  // next run the same failed attempt.
  const auto reject = [&](const char* why) -> cl_program {
    log_error(true, "OpenCL binary cache: %s %s, building from source", why, path.c_str());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    ++counters().binaries_rejected;
    return nullptr;
  };
  const auto binary = impl::decode_binary_file(*file, impl::driver_key(context));
  if (!binary) return reject("damaged or foreign binary");

  cl_device_id device = context.get_device_id();
  const auto* bytes = reinterpret_cast<const unsigned char*>(binary->data());
  const std::size_t length = binary->size();
  cl_int binary_status = CL_SUCCESS;
  cl_int status = CL_SUCCESS;
  cl_program program = clCreateProgramWithBinary(context.get_context(), 1, &device, &length, &bytes, &binary_status,
                                                 &status);
  context.set_last_error(status);
  if (status != CL_SUCCESS || binary_status != CL_SUCCESS || !program) {
    if (program) clReleaseProgram(program);
    return reject("driver refused binary");
  }
  // A program made from a binary still has to be built before kernels can be created from it.
  status = clBuildProgram(program, 1, &device, kProgramBuildOptions, nullptr, nullptr);
  context.set_last_error(status);
  if (status != CL_SUCCESS) {
    clReleaseProgram(program);
    return reject("driver could not build binary");
  }
  ++counters().binary_loads;
  return program;
}

}  // namespace

// Not recursive: make_program and store_program_binary take it themselves, so neither may be
// called with it held.
std::mutex& program_mutex() {
  static std::mutex mutex;
  return mutex;
}

ProgramStats program_stats() {
  auto& c = counters();
  return {c.source_builds.load(), c.binary_loads.load(), c.binaries_stored.load(), c.binaries_rejected.load()};
}

std::string get_device_name(const Context& context) {
  char buffer[1024] = {};
  const cl_int status = clGetDeviceInfo(context.get_device_id(), CL_DEVICE_NAME, sizeof(buffer), buffer, nullptr);
  context.set_last_error(status);
  if (status != CL_SUCCESS) throw std::runtime_error("Unable to get OpenCL device info");
  buffer[sizeof(buffer) - 1] = '\0';
  return buffer;
}

std::string program_binary_name(const Context& context, const std::string& source) {
  // Source hash padded to 16 hex digits, an underscore and the device hash of at most 16 digits:
  // 34 bytes at most with the null, well within 64.
  char name[64];
  std::snprintf(name, sizeof(name), "%016" PRIx64 "_%" PRIx64, fnv1a64(source), fnv1a64(get_device_name(context)));
  return name;
}

// Only tests that the file opens. Its content is not decoded, so load_binary may still refuse it.
bool has_program_binary(const Context& context, const std::string& source) {
  if (source.empty()) load_embedded_symbol_source(source);  // throws the lookup error for ''
  if (!context.get_device_id()) return false;
  const std::string path = binary_path(context, source);
  if (path.empty()) return false;
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

bool store_program_binary(const Context& context, const std::string& source) {
  if (source.empty()) load_embedded_symbol_source(source);
  std::lock_guard lock(program_mutex());
  if (!context.get_device_id()) return false;
  cl_program program = create_from_source(context, source);
  build(context, program, "Unable to build OpenCL program from: '");
  ++counters().source_builds;
  try {
    write_binary(context, binary_path(context, source), program_binary(context, program));
  } catch (...) {
    // Here, unlike in make_program, a failure to read the binary back reaches the caller, so the
    // program has to be released on that path too.
    clReleaseProgram(program);
    throw;
  }
  clReleaseProgram(program);
  return true;
}

cl_program make_program(const Context& context, const std::string& source, const std::string& library_path,
                        const std::string& kernel_name) {
  if (source.empty()) load_embedded_symbol_source(source);
  std::lock_guard lock(program_mutex());
  const std::string path = binary_path(context, source);
  if (cl_program program = load_binary(context, path)) return program;

  cl_program program = create_from_source(context, source);
  build(context, program, "Unable to build OpenCL program from: '" + library_path + "' on: " + kernel_name);
  ++counters().source_builds;
  // The program just built gives the binary; no second build.
  try {
    write_binary(context, path, program_binary(context, program));
  } catch (const std::runtime_error& e) {
    // The built program is still usable, so failing to extract its binary costs only the disk
    // copy.
    log_error(true, "OpenCL binary cache: %s", e.what());
  }
  return program;
}

cl_program get_program(const Context& context, const std::string& kernel_name, const std::string& library_path) {
  // One program per context and device, shared by every queue on them. Programs are never
  // released (kernels made from them live as long as the process), and the context is
  // retained so that its handle is never reused for another.
  using Key = std::pair<cl_context, cl_device_id>;
  // Calls must not overlap: this map is read and changed outside program_mutex, which make_program
  // takes only for itself. Allocated with new so that no destructor runs at process exit.
  static auto* cache = new std::map<Key, std::map<std::uint64_t, cl_program>>();

  std::uint64_t key = 0;
  std::string text;
  if (!library_path.empty()) {
    // With a library path the key is the hash of the path, not of the text, so the source is
    // looked up only on a miss. kernel_name is no part of the key: kernels of one library share a
    // program.
    key = fnv1a64(library_path);
  } else {
    key = embedded_program_source(text);
    if (text.empty()) throw std::runtime_error("Could not find embedded opencl source code for '" + kernel_name + "'");
  }
  const Key owner{context.get_context(), context.get_device_id()};
  // Must be tested before operator[] inserts the entry; otherwise the context would never count as
  // new and would not be retained.
  const bool new_owner = cache->find(owner) == cache->end();
  auto& programs = (*cache)[owner];
  if (new_owner) clRetainContext(owner.first);
  if (const auto found = programs.find(key); found != programs.end() && found->second) return found->second;

  // text is empty only on the library path branch, as the embedded branch has thrown otherwise. If
  // the build throws, nothing is entered in programs and the next call tries again.
  const std::string source = text.empty() ? load_embedded_symbol_source(library_path) : text;
  cl_program program = make_program(context, source, library_path, kernel_name);
  programs[key] = program;
  return program;
}

}  // namespace lumidrex::opencl
