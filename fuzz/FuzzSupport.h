#pragma once
// Shared set-up of the fuzz targets: a private scratch folder per process, the user container
// and the profile-server settings below it, and a log that drops every line.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lumidrex::fuzz {

// The scratch folder of this process, made on first use and removed at exit.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumidrex-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// Points the container, the settings folder and the log at the scratch folder. Call before
// anything of the system runs.
inline void set_up_environment() {
  const auto& dir = scratch_dir();
  ::setenv("LUMIDREX_LOGFILE", "/dev/null", 1);
  ::setenv("LUMIDREX_USER_LOCAL", (dir / "local").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ::unsetenv("LUMIDREX_TEST_MODE_PROFILES");
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace lumidrex::fuzz
