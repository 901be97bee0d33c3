#pragma once
// The embedded OpenCL program: its text, the program cache of each context and the on-disk binaries.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex::opencl {

// Options of every program build.
inline constexpr const char* kProgramBuildOptions =
    "-cl-std=CL2.0 -cl-kernel-arg-info -cl-unsafe-math-optimizations -cl-single-precision-constant";

// Library path of the system program (its text is exported under "LumidrexKernel_cl").
inline constexpr const char* kEmbeddedProgramName = "LumidrexKernel.cl";

// The system program, built for every function without a library path. This library embeds no
// program of its own: the module that owns the program's entry hands its text over at start-up
// (the film module hands over the film kernels with this library's kernels). A later call
// replaces the text.
void set_embedded_program_source(std::string_view text);

// Hands the text that lumidrex_embed_opencl_program embedded under `symbol` (with its length
// under symbol##_len) to this library from a static initialiser, and defines the function
// `anchor`, which the embedding target's link option names (LINKER:--undefined=anchor) so that
// the object stays in every binary that links the target. Used once, at namespace scope.
#define LUMIDREX_HAND_OVER_EMBEDDED_PROGRAM(symbol, anchor)                                              \
  extern "C" {                                                                                         \
  extern const char symbol[];                                                                          \
  extern const std::uint32_t symbol##_len;                                                             \
  void anchor() {}                                                                                     \
  }                                                                                                    \
  namespace {                                                                                          \
  const bool anchor##_handed_over =                                                                    \
      (::lumidrex::opencl::set_embedded_program_source(std::string_view(symbol, symbol##_len)), true); \
  }

// Puts the system program's text into out: the text handed over, else the text exported under
// kEmbeddedProgramName, else empty. Returns its FNV-1a hash.
std::uint64_t embedded_program_source(std::string& out);

// A program text exported under the symbol name (every "." and "/" becomes "_") with its
// unsigned 32-bit length under name + "_len". Null on failure, with status 0 (the running
// program cannot be opened for lookup), 1 (no text symbol) or 2 (no length symbol).
const char* find_embedded_symbol_source(const std::string& name, std::uint32_t& length, int& status);
// The text as a string; throws "could not find embedded opencl code for '<name>' error: <reason>".
std::string load_embedded_symbol_source(const std::string& name);

// CL_DEVICE_NAME of the context's device; throws "Unable to get OpenCL device info".
std::string get_device_name(const Context& context);
// "<16 hex digits of the text hash>_<hex of the device name hash>".
std::string program_binary_name(const Context& context, const std::string& source);
// True when the binary file of that text and device exists and opens for reading.
bool has_program_binary(const Context& context, const std::string& source);
// Builds the text and writes its binary file; false when the context has no device.
bool store_program_binary(const Context& context, const std::string& source);
// A built program for the context's device: from a valid binary file when there is one,
// else from the text (whose binary is then stored). A binary that is damaged or that the
// driver refuses is deleted and replaced.
cl_program make_program(const Context& context, const std::string& source, const std::string& library_path,
                        const std::string& kernel_name);
// Program lookup for a function: the cache of the queue's context and device (every queue
// of a context shares one program), then make_program. The caller holds the kernel mutex.
cl_program get_program(const Context& context, const std::string& kernel_name, const std::string& library_path);

// Held for each program creation and build and each binary store; taken inside the kernel mutex.
std::mutex& program_mutex();

// What the program builds of this process did (diagnostics and tests).
struct ProgramStats {
  std::uint64_t source_builds = 0;
  std::uint64_t binary_loads = 0;
  std::uint64_t binaries_stored = 0;
  std::uint64_t binaries_rejected = 0;
};
ProgramStats program_stats();

}  // namespace lumidrex::opencl
