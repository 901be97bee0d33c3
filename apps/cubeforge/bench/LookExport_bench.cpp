// CubeForge's export of the default look, warm, per LUT size (0: 17, 1: 33, 2: 65 points) and
// path (whole:1 the 256-level Hald identity, 4096 x 4096, through the film pipeline; whole:0
// only the levels that the LUT's resampling reads), the .cube file written. Counter ms: the
// median of the iterations, with ms_min and ms_max. Each run's file is compared with the whole
// identity's file of the same size (same: 1 when they are byte for byte the same but the date).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/state/State.h"

namespace {

using namespace lumidrex;

std::string without_date(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t date = text.find("# Lut generated: ");
  if (date != std::string::npos) text.erase(date, text.find('\n', date) - date);
  return text;
}

void BM_LookExport(benchmark::State& state) {
  static const bool configured = [] {
    cubeforge::configure_export_process();
    return true;
  }();
  (void)configured;
  install_repository_defaults();
  State look;
  look.export_options.options.resolution = static_cast<std::int32_t>(state.range(0));
  const auto path = std::filesystem::temp_directory_path() / ("lumidrex-export-bench-" + std::to_string(::getpid()));
  cubeforge::LutFile file, reference;
  file.path = path.string() + ".cube";
  file.whole_identity = state.range(1) != 0;
  reference.path = path.string() + "-whole.cube";
  reference.whole_identity = true;
  // Warm: programs, caches, pool textures.
  for (const auto* f : {&reference, &file}) {
    if (const auto result = cubeforge::export_lut_file(*f, look); !result) {
      state.SkipWithError(("the export failed: " + result.error.message()).c_str());
      return;
    }
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = bool(cubeforge::export_lut_file(file, look));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!done) state.SkipWithError("the export failed");
  }
  state.counters["same"] = without_date(file.path) == without_date(reference.path) ? 1 : 0;
  std::filesystem::remove(file.path);
  std::filesystem::remove(reference.path);
  std::sort(ms.begin(), ms.end());
  state.counters["ms"] = ms[ms.size() / 2];
  state.counters["ms_min"] = ms.front();
  state.counters["ms_max"] = ms.back();
}

BENCHMARK(BM_LookExport)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->ArgNames({"size", "whole"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);

}  // namespace
