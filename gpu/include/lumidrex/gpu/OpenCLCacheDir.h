#pragma once
// The process-wide folder of the OpenCL program binaries, shared by every process of the user.

#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex {

// A copy of the folder; empty until set, and an empty folder disables the binary cache.
std::string opencl_cache_dir();
// Set once at start-up, before any GPU work. The folder is not created here.
void set_opencl_cache_dir(std::string folder);

// The plug-in's and CubeForge's cache: <container folder>/opencl_cache, set as above and
// created (with its parents) when it cannot be both read and written. The creation's failure,
// after which binaries are built but not stored.
Error set_container_opencl_cache_dir(const std::string& container_dir);

}  // namespace lumidrex
