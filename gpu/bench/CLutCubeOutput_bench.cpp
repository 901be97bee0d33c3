// Writing a 65-point .cube from a Hald 256 identity: end to end (the identity, the conversion on
// the GPU and the text), and the parts on their own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"

namespace {

using namespace lumidrex;

// What the benchmarks here share: a queue, a ready identity and an output folder. The process id
// in the folder name keeps runs side by side from writing over each other's files.
struct CubeSetup {
  const void* queue = nullptr;
  std::filesystem::path dir;
  std::unique_ptr<CLutHaldIdentity> hald;

  CubeSetup() {
    dir = std::filesystem::temp_directory_path() / ("lumidrex-cube-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Comes before the queue is fetched and any GPU work starts; the folder is deleted with
    // everything else at the end.
    set_opencl_cache_dir(dir.string());
    queue = gpu_device_cache::instance().get_default_command_queue();
    hald = std::make_unique<CLutHaldIdentity>(queue, 256, true);
    // Builds the program once, outside the timing.
    std::ofstream warm_up(dir / "warm.cube");
    warm_up << CLutCubeOutput(queue, *hald, 0, "warm-up", "");
  }
  ~CubeSetup() {
    // The identity was made on this queue, so it is released before the queue goes back.
    hald.reset();
    gpu_device_cache::instance().return_command_queue(queue);
    std::filesystem::remove_all(dir);
  }
};

CubeSetup& cube_setup() {
  static CubeSetup s;
  return s;
}

void BM_WriteCube65EndToEnd(benchmark::State& state) {
  auto& s = cube_setup();
  for (auto _ : state) {
    // Built inside the loop, so its cost counts. The file is also closed at the end of each pass,
    // which puts the final flush inside the timing.
    const CLutHaldIdentity hald(s.queue, 256, true);
    std::ofstream file(s.dir / "look.cube", std::ios::trunc);
    file << CLutCubeOutput(s.queue, hald, 2, "Look", "");
  }
}
// Three repetitions of at least two seconds each, so this one alone takes six seconds or more.
BENCHMARK(BM_WriteCube65EndToEnd)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

void BM_HaldIdentity256(benchmark::State& state) {
  auto& s = cube_setup();
  // The temporary dies at the end of the statement, so releasing the identity is timed along with
  // building it.
  for (auto _ : state) benchmark::DoNotOptimize(CLutHaldIdentity(s.queue, 256, true).get_texture());
}
BENCHMARK(BM_HaldIdentity256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

void BM_WriteCube65FromHald256(benchmark::State& state) {
  auto& s = cube_setup();
  // The same choice as in the end-to-end run, so the two differ only in reusing the shared
  // identity.
  const std::int32_t choice = 2;
  for (auto _ : state) {
    std::ofstream file(s.dir / "look.cube", std::ios::trunc);
    file << CLutCubeOutput(s.queue, *s.hald, choice, "Look", "");
  }
}
BENCHMARK(BM_WriteCube65FromHald256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// The text alone, from a 3D LUT already converted.
void BM_WriteCube65Text(benchmark::State& state) {
  auto& s = cube_setup();
  // Made once before the loop, which leaves opening, writing and closing the file as the timed
  // work.
  const CLutCubeOutput output(s.queue, *s.hald, 2, "Look", "");
  for (auto _ : state) {
    std::ofstream file(s.dir / "text.cube", std::ios::trunc);
    file << output;
  }
}
BENCHMARK(BM_WriteCube65Text)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

}  // namespace
