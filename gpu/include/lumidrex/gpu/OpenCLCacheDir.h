#pragma once
// The process-wide folder of the OpenCL program binaries, shared by every process of the user.

#include <string>

namespace lumidrex {

// A copy of the folder; empty until set, and an empty folder disables the binary cache.
std::string opencl_cache_dir();
// Set once at start-up, before any GPU work. The folder is not created here.
void set_opencl_cache_dir(std::string folder);

}  // namespace lumidrex
