// Profiles bundles as StockSync installs them: the downloaded file extracted into a private
// folder (the archive limits checked first) and merged into the container folder. Nothing may
// land outside the container, no link may be made, the extraction folder must be gone and the
// limits must hold.
//
// The mutator keeps most inputs valid zips: it reads the archive's entries, changes them (adds,
// drops, renames, refills, nests, compresses) and writes the archive anew; now and then it
// mutates the bytes instead, for damaged archives.
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ZipArchive.h"
#include "lumidrex/core/Error.h"
#include "lumidrex/updater/ProfilesBundle.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

namespace fs = std::filesystem;
using lumidrex::fuzz::ZipEntry;
using Random = std::minstd_rand;

// The program's limits, with a smaller total so that one run stays quick.
lumidrex::common::profile::BundleLimits limits() {
  lumidrex::common::profile::BundleLimits l;
  l.max_total_size = 8 << 20;
  return l;
}

fs::path root() { return lumidrex::fuzz::scratch_dir() / "bundle"; }
fs::path temporary() { return lumidrex::fuzz::scratch_dir() / "tmp"; }

std::size_t pick(Random& random, std::size_t n) { return n == 0 ? 0 : random() % n; }

std::string entry_name(Random& random) {
  static const std::string parts[] = {"LUTs", "film",   "print", "camera", "cache", "references.json", "a.mlut",
                                      "b.clut", "..",   ".",      "",      "x\\y",  "C:",    "\xc3\xa9",
                                      "LUTs\\film", std::string(200, 'n')};
  std::string name = pick(random, 16) == 0 ? "/" : "";
  const auto depth = 1 + pick(random, 5);
  for (std::size_t i = 0; i < depth; ++i) {
    if (i) name += '/';
    name += parts[pick(random, std::size(parts))];
  }
  if (pick(random, 4) == 0) name += '/';
  return name;
}

std::string entry_data(Random& random, const std::vector<ZipEntry>& entries) {
  static const std::size_t zeros[] = {0, 1, 4096, 65536, 65537};
  switch (pick(random, 4)) {
    case 0: return std::string(zeros[pick(random, std::size(zeros))], '\0');
    case 1: {
      std::string text(pick(random, 512), '\0');
      for (auto& c : text) c = static_cast<char>(random());
      return text;
    }
    case 2: return entries.empty() ? std::string() : entries[pick(random, entries.size())].data;
    default: return "<x:xmpmeta>profile</x:xmpmeta>";
  }
}

void mutate_data(std::string& data, std::size_t cap) {
  const auto size = data.size();
  data.resize(std::max(cap, size));
  data.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(data.data()), size, data.size()));
}

void mutate_entries(std::vector<ZipEntry>& entries, Random& random) {
  const auto any = [&]() -> ZipEntry& { return entries[pick(random, entries.size())]; };
  const auto op = entries.empty() ? 0 : pick(random, 10);
  switch (op) {
    case 0: entries.push_back({entry_name(random), entry_data(random, entries), pick(random, 2) == 0, false}); break;
    case 1: entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(pick(random, entries.size()))); break;
    case 2: any().name = entry_name(random); break;
    case 3: mutate_data(any().data, 4096); break;
    case 4: any().data = entry_data(random, entries); break;
    case 5: any().deflate ^= true; break;
    case 6: any().symlink ^= true; break;
    case 7: {
      // The folder entry of an entry's folder, then two entries change places.
      std::string name = any().name;
      if (name.ends_with('/')) name.pop_back();
      const auto slash = name.rfind('/');
      if (slash != std::string::npos) entries.push_back({name.substr(0, slash + 1), "", false, false});
      std::swap(any(), any());
      break;
    }
    case 8: {
      // Many entries below one folder.
      const auto folder = entry_name(random) + "/";
      const auto n = 1 + pick(random, 16);
      for (std::size_t i = 0; i < n; ++i) entries.push_back({folder + std::to_string(i), "", false, false});
      break;
    }
    default: {
      std::string name = any().name;
      mutate_data(name, 64);
      any().name = name;
      break;
    }
  }
}

bool holds_a_link(const fs::path& folder) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink()) return true;
  }
  return false;
}

std::uintmax_t bytes_below(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) total += it->file_size();
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  fs::create_directories(temporary());
  ::setenv("TMPDIR", temporary().c_str(), 1);  // the extraction folder goes there
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
  Random random(seed);
  // Kept small, so that one run stays quick: larger archives are only mutated as bytes.
  auto entries = lumidrex::fuzz::read_zip(data, size, 512, 70000);
  if (pick(random, 8) == 0 || (!entries && pick(random, 2) == 0)) return LLVMFuzzerMutate(data, size, max_size);
  if (!entries) entries.emplace();
  const auto rounds = 1 + pick(random, 3);
  for (std::size_t i = 0; i < rounds; ++i) mutate_entries(*entries, random);
  const auto bytes = lumidrex::fuzz::write_zip(*entries);
  if (bytes.empty() || bytes.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(root(), ec);
  const fs::path archive = root() / lumidrex::common::profile::kBundleFileName;
  const fs::path container = root() / "container";
  lumidrex::fuzz::write_bytes(archive, lumidrex::fuzz::text_of(data, size));
  // A container with a profile of its own, which a merge may replace but never removes.
  lumidrex::fuzz::write_bytes(container / "LUTs" / "film" / "kept.mlut", "kept");
  const auto before = bytes_below(container);

  auto future = lumidrex::common::profile::ProfilesBundle::extract(archive.string(), container.string(), {}, limits());
  try {
    future.waitForFinished();
  } catch (const lumidrex::Error&) {
    // A refused bundle is an answer; StockSync shows it.
  }
  for (const auto& entry : fs::directory_iterator(root())) {
    if (entry.path() != archive && entry.path() != container) std::abort();  // written beside the container
  }
  if (!fs::is_empty(temporary())) std::abort();  // the extraction folder is left behind
  if (holds_a_link(container)) std::abort();
  if (!fs::is_regular_file(container / "LUTs" / "film" / "kept.mlut")) std::abort();  // a merge only adds
  if (bytes_below(container) > before + limits().max_total_size) std::abort();
  return 0;
}
