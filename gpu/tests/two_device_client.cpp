// Test helper: one context over two devices, as a host may hand over. Runs the pass kernel on a
// queue of each device, in turn, and checks both copies.
// Usage: two_device_client <opencl cache folder>
// Prints "devices=N" and, when N >= 2, "first=ok|failed second=ok|failed".

#include <CL/cl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace {

using namespace lumidrex;

// A queue's copy of a small frame, read back and compared.
bool copies(cl_command_queue queue) {
  try {
    TextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    std::vector<float> pixels(8 * 4 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<float>(i) / 128.0f;
    const auto source = TextureHolder::Make(queue, desc, pixels.data());
    const auto destination = TextureHolder::Make(queue, desc);
    PassKernel(queue, source, destination, true).process();
    std::vector<float> out;
    if (destination->get_bytes(out)) return false;
    return out == pixels;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // PoCL lists the CPU twice when asked; a real platform with two devices serves as it is.
  ::setenv("POCL_DEVICES", "pthread pthread", 0);
  set_opencl_cache_dir(argv[1]);

  cl_uint platform_count = 0;
  if (clGetPlatformIDs(0, nullptr, &platform_count) != CL_SUCCESS || platform_count == 0) return 3;
  std::vector<cl_platform_id> platforms(platform_count);
  clGetPlatformIDs(platform_count, platforms.data(), nullptr);
  std::vector<cl_device_id> devices;
  for (const auto platform : platforms) {
    cl_uint count = 0;
    if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count < 2) continue;
    devices.resize(count);
    clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, count, devices.data(), nullptr);
    devices.resize(2);
    break;
  }
  std::printf("devices=%zu\n", devices.size());
  std::fflush(stdout);
  if (devices.size() < 2) return 0;

  cl_int status = CL_SUCCESS;
  cl_context context = clCreateContext(nullptr, 2, devices.data(), nullptr, nullptr, &status);
  if (status != CL_SUCCESS) return 4;
  cl_command_queue first = clCreateCommandQueueWithProperties(context, devices[0], nullptr, &status);
  if (status != CL_SUCCESS) return 5;
  cl_command_queue second = clCreateCommandQueueWithProperties(context, devices[1], nullptr, &status);
  if (status != CL_SUCCESS) return 5;

  const bool a = copies(first);
  const bool b = copies(second);
  std::printf("first=%s second=%s\n", a ? "ok" : "failed", b ? "ok" : "failed");
  std::fflush(stdout);
  // Kernels and programs of the process-wide caches keep the context; the queues go at exit.
  std::_Exit(0);
}
