#pragma once
// Discovery of OpenCL platforms and devices with their main properties.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex::clHelper {

struct Device {
  std::uint64_t platform = 0;
  cl_device_id clDeviceID = nullptr;
  std::string name;
  std::string vendor;
  std::uint64_t globalMemSize = ~0ULL;
  std::uint64_t globalCacheSize = ~0ULL;
  std::uint64_t cacheLineSize = ~0ULL;
  std::uint64_t localMemSize = ~0ULL;
  std::uint64_t maxMemAllocSize = ~0ULL;
  std::uint64_t maxComputeUnits = ~0ULL;
  std::uint64_t maxWorkGroupSize = ~0ULL;
  std::uint64_t vectorWidthInt = ~0ULL;
  // MHz as the driver reports it, times 1,048,576.
  double maxClockFrequency = -1.0;
};

struct Platform {
  std::vector<std::shared_ptr<Device>> devices;
  cl_platform_id clPlatformID = nullptr;
  std::string profile;
  std::string version;
  std::string vendor;
  std::string name;
  std::string extensions;
};

// Every failure throws std::runtime_error with the failing call in its text.
std::size_t get_platform_count();
std::shared_ptr<Platform> get_platform(std::size_t index);
std::shared_ptr<Device> get_device(std::size_t platform_index, cl_device_id id);
// Every device of every platform, in discovery order.
std::vector<std::shared_ptr<Device>> get_all_devices();

}  // namespace lumidrex::clHelper
