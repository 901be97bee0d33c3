// CubeForge's export of the default look, warm: the 256-level Hald identity (4096 x 4096)
// through the film pipeline and the .cube file written, per LUT size (0: 17, 1: 33, 2: 65
// points). Counter ms: the median of the iterations, with ms_min and ms_max.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/state/State.h"

namespace {

using namespace lumidrex;

void BM_LookExport(benchmark::State& state) {
  static const bool configured = [] {
    cubeforge::configure_export_process();
    return true;
  }();
  (void)configured;
  install_repository_defaults();
  State look;
  look.export_options.options.resolution = static_cast<std::int32_t>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / ("lumidrex-export-bench-" + std::to_string(::getpid()) + ".cube");
  cubeforge::LutFile file;
  file.path = path;
  if (!cubeforge::export_lut_file(file, look)) {  // warm: programs, caches, pool textures
    state.SkipWithError("the export failed");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = bool(cubeforge::export_lut_file(file, look));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!done) state.SkipWithError("the export failed");
  }
  std::filesystem::remove(path);
  std::sort(ms.begin(), ms.end());
  state.counters["ms"] = ms[ms.size() / 2];
  state.counters["ms_min"] = ms.front();
  state.counters["ms_max"] = ms.back();
}

BENCHMARK(BM_LookExport)->DenseRange(0, 2)->ArgName("size")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

}  // namespace
