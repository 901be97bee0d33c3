// Cold (from source, then stored) against warm (from the stored binary) program builds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/opencl/Program.h"

namespace {

using namespace lumidrex;

// State shared by both benchmarks. The destructor deletes the cache directory when the static
// instance is destroyed at normal exit.
struct Setup {
  const void* queue = nullptr;
  std::string text;
  std::filesystem::path dir;

  Setup() {
    // The driver's own kernel cache would hide the cold compile.
    ::setenv("POCL_KERNEL_CACHE", "0", 1);
    queue = gpu_device_cache::instance().get_default_command_queue();
    opencl::embedded_program_source(text);
    // The process id keeps concurrent runs apart: process 4242 uses lumidrex-bench-4242.
    dir = std::filesystem::temp_directory_path() / ("lumidrex-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    set_opencl_cache_dir(dir.string());
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};

// Built on the first call, so the environment variable is set before this code asks for a queue.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_ProgramBuildCold(benchmark::State& state) {
  auto& s = setup();
  const opencl::Context context(s.queue);
  for (auto _ : state) {
    // Emptying the directory stays untimed; without it, iterations after the first would find the
    // binary stored by the one before.
    state.PauseTiming();
    std::filesystem::remove_all(s.dir);
    std::filesystem::create_directories(s.dir);
    state.ResumeTiming();
    clReleaseProgram(opencl::make_program(context, s.text, "", "kernel_lumidrex_pass"));
  }
}
BENCHMARK(BM_ProgramBuildCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgramBuildWarm(benchmark::State& state) {
  auto& s = setup();
  const opencl::Context context(s.queue);
  // This untimed build stores the binary, so the loop starts warm even when a filter skips the
  // cold benchmark.
  clReleaseProgram(opencl::make_program(context, s.text, "", "kernel_lumidrex_pass"));
  for (auto _ : state) clReleaseProgram(opencl::make_program(context, s.text, "", "kernel_lumidrex_pass"));
}
BENCHMARK(BM_ProgramBuildWarm)->Unit(benchmark::kMillisecond);

}  // namespace
