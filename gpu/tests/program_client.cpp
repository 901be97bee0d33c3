// Test helper: builds the embedded program on the default queue with the given cache folder
// and reports what the build did. Usage: program_client <opencl cache folder>

#include <chrono>
#include <cstdio>
#include <exception>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/opencl/Program.h"

// The exit code tells the calling test which step stopped: 2 for a wrong argument count, 3 for no
// default queue, 4 for a kernel that could not be created, 1 for an exception, whose text goes to
// stderr.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace lumidrex;
  try {
    // Set before the program is requested, so that the build below already works with the caller's
    // folder.
    set_opencl_cache_dir(argv[1]);
    // The reported time covers getting the queue and creating the kernel as well as the build
    // itself.
    const auto start = std::chrono::steady_clock::now();
    const void* queue = gpu_device_cache::instance().get_default_command_queue();
    if (!queue) return 3;
    const opencl::Context context(queue);
    cl_program program = opencl::get_program(context, "kernel_lumidrex_pass", "");
    cl_int status = CL_SUCCESS;
    // Creating the kernel shows that the program really holds an entry of this name, not only that
    // the build returned.
    cl_kernel kernel = clCreateKernel(program, "kernel_lumidrex_pass", &status);
    if (status != CL_SUCCESS) return 4;
    clReleaseKernel(kernel);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto stats = opencl::program_stats();
    std::printf("source_builds=%llu binary_loads=%llu stored=%llu rejected=%llu ms=%.1f\n",
                static_cast<unsigned long long>(stats.source_builds),
                static_cast<unsigned long long>(stats.binary_loads),
                static_cast<unsigned long long>(stats.binaries_stored),
                static_cast<unsigned long long>(stats.binaries_rejected), ms);
    gpu_device_cache::instance().return_command_queue(queue);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
