// Exercises the parts of the system that exist: the log, text helpers and result values.

#include <cstdio>

#include "lumidrex/core/Error.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Text.h"
#include "lumidrex/core/Time.h"

int main() {
  using namespace lumidrex;
  std::printf("Lumidrex demo, %s\n", time_to_text(current_utc_time()).c_str());
  std::printf("log file: %s\n", log_path().c_str());
  log_info(" **** lumidrex_demo started");

  const std::string text = "EmulsionFx";
  const auto encoded = base64_encode(text, 76);
  std::printf("base64(%s) = %s\n", text.c_str(), encoded.c_str());
  std::printf("decoded back: %s\n", base64_decode(encoded).c_str());
  std::printf("fnv1a64(film_gates_academy_super_35mm_137) = %llu\n",
              static_cast<unsigned long long>(fnv1a64("film_gates_academy_super_35mm_137")));

  const auto access = check_file_access("/nonexistent/profile.mlut", 0);
  log_error(static_cast<bool>(access), " **** lumidrex_demo %s", access.message().c_str());
  std::printf("access check: code %d, %s\n", access.value(), access.message().c_str());
  return 0;
}
