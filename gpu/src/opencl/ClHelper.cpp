/*
 * Lists OpenCL platforms and devices and copies their properties into Platform and Device objects.
 * get_all_devices walks the platform indices, get_platform reads one platform and calls get_device
 * for each of its devices, and status codes pass through check(), which throws. Having no
 * platform, or a platform without devices, gives an empty result instead of an error. Nothing is
 * cached, so each call asks the driver again.
 */
#include "lumidrex/gpu/opencl/ClHelper.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lumidrex::clHelper {
namespace {

// A text longer than this makes the OpenCL query fail, and check() then throws; it is not cut
// short.
constexpr std::size_t kInfoBufferSize = 10000;

void check(cl_int status, const char* call) {
  // The call text ends up in the exception message, so it should identify the query that failed.
  if (status != CL_SUCCESS)
    throw std::runtime_error("opencl call returned error " + std::to_string(status) + " in " + call);
}

// The last byte is forced to zero, so building the string from a char pointer always stops inside
// the buffer.
std::string platform_text(cl_platform_id id, cl_platform_info what, const char* call) {
  std::vector<char> buffer(kInfoBufferSize, '\0');
  check(clGetPlatformInfo(id, what, buffer.size(), buffer.data(), nullptr), call);
  buffer.back() = '\0';
  return buffer.data();
}

std::string device_text(cl_device_id id, cl_device_info what, const char* call) {
  std::vector<char> buffer(kInfoBufferSize, '\0');
  check(clGetDeviceInfo(id, what, buffer.size(), buffer.data(), nullptr), call);
  buffer.back() = '\0';
  return buffer.data();
}

std::vector<cl_platform_id> platform_ids() {
  cl_uint count = 0;
  const cl_int status = clGetPlatformIDs(0, nullptr, &count);
  // The ICD loader reports "no platform" as an error; that is an empty machine, not a failure.
  if (status == CL_PLATFORM_NOT_FOUND_KHR) return {};
  check(status, "GetPlatformIDs(0,0,&numPlatforms)");
  // The count from the first query sizes the vector for the second. With zero platforms the second
  // call is skipped, since OpenCL rejects a request for zero entries.
  std::vector<cl_platform_id> ids(count);
  if (count > 0) check(clGetPlatformIDs(count, ids.data(), nullptr), "GetPlatformIDs(numPlatforms,clPlatformIDs,0)");
  return ids;
}

}  // namespace

std::size_t get_platform_count() { return platform_ids().size(); }

// The index is stored as given and not checked against the id, so the caller must pass a matching
// pair. A single failed query throws, and no partly filled device is returned.
std::shared_ptr<Device> get_device(std::size_t platform_index, cl_device_id id) {
  auto device = std::make_shared<Device>();
  device->platform = platform_index;
  device->clDeviceID = id;
  // OpenCL returns the four memory figures as 64-bit values and they are written straight into the
  // fields. A narrower field would make the query fail with an invalid size.
  check(clGetDeviceInfo(id, CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(device->globalMemSize), &device->globalMemSize, nullptr),
        "GetDeviceInfo(clDeviceID,0x101F, sizeof(device->globalMemSize),&device->globalMemSize,0)");
  check(clGetDeviceInfo(id, CL_DEVICE_GLOBAL_MEM_CACHE_SIZE, sizeof(device->globalCacheSize), &device->globalCacheSize,
                        nullptr),
        "GetDeviceInfo(clDeviceID,0x101E, sizeof(device->globalCacheSize),&device->globalCacheSize,0)");
  check(clGetDeviceInfo(id, CL_DEVICE_LOCAL_MEM_SIZE, sizeof(device->localMemSize), &device->localMemSize, nullptr),
        "GetDeviceInfo(clDeviceID,0x1023, sizeof(device->localMemSize),&device->localMemSize,0)");
  check(clGetDeviceInfo(id, CL_DEVICE_MAX_MEM_ALLOC_SIZE, sizeof(device->maxMemAllocSize), &device->maxMemAllocSize,
                        nullptr),
        "GetDeviceInfo(clDeviceID,0x1010, sizeof(device->maxMemAllocSize),&device->maxMemAllocSize,0)");
  // The remaining numbers are read into locals of the exact OpenCL type and then converted, so the
  // width of the Device fields does not matter to the driver.
  cl_uint maxComputeUnits = 0;
  check(clGetDeviceInfo(id, CL_DEVICE_MAX_COMPUTE_UNITS, sizeof(maxComputeUnits), &maxComputeUnits, nullptr),
        "GetDeviceInfo(clDeviceID,0x1002, sizeof(maxComputeUnits),&maxComputeUnits,0)");
  device->maxComputeUnits = maxComputeUnits;
  cl_uint maxClockFrequency = 0;
  check(clGetDeviceInfo(id, CL_DEVICE_MAX_CLOCK_FREQUENCY, sizeof(maxClockFrequency), &maxClockFrequency, nullptr),
        "GetDeviceInfo(clDeviceID,0x100C, sizeof(maxClockFrequency),&maxClockFrequency,0)");
  device->maxClockFrequency = static_cast<double>(maxClockFrequency) * 1048576.0;
  cl_uint vectorWidthInt = 0;
  check(clGetDeviceInfo(id, CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT, sizeof(vectorWidthInt), &vectorWidthInt, nullptr),
        "GetDeviceInfo(clDeviceID,0x1008, sizeof(vectorWidthInt),&vectorWidthInt,0)");
  device->vectorWidthInt = vectorWidthInt;
  cl_uint cacheLineSize = 0;
  check(clGetDeviceInfo(id, CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE, sizeof(cacheLineSize), &cacheLineSize, nullptr),
        "GetDeviceInfo(clDeviceID,0x101D, sizeof(cacheLineSize),&cacheLineSize,0)");
  device->cacheLineSize = cacheLineSize;
  // This one is a size_t in OpenCL, not a cl_uint like its neighbours; the size passed has to
  // match.
  std::size_t maxWorkGroupSize = 0;
  check(clGetDeviceInfo(id, CL_DEVICE_MAX_WORK_GROUP_SIZE, sizeof(maxWorkGroupSize), &maxWorkGroupSize, nullptr),
        "GetDeviceInfo(clDeviceID,0x1004, sizeof(maxWorkGroupSize),&maxWorkGroupSize,0)");
  device->maxWorkGroupSize = maxWorkGroupSize;
  device->name = device_text(id, CL_DEVICE_NAME, "GetDeviceInfo(clDeviceID,0x102B, 10000,buffer,0)");
  device->vendor = device_text(id, CL_DEVICE_VENDOR, "GetDeviceInfo(clDeviceID,0x102C, 10000,buffer,0)");
  return device;
}

// The index refers to the order the driver reports at this moment, as the ids are fetched anew. An
// index equal to the count or above throws.
std::shared_ptr<Platform> get_platform(std::size_t index) {
  const auto ids = platform_ids();
  if (index >= ids.size()) throw std::runtime_error("invalid platform ID");
  auto platform = std::make_shared<Platform>();
  const cl_platform_id id = ids[index];
  platform->clPlatformID = id;
  platform->profile = platform_text(id, CL_PLATFORM_PROFILE, "GetPlatformInfo(clPlatformID,0x0900,10000,buffer,0)");
  platform->version = platform_text(id, CL_PLATFORM_VERSION, "GetPlatformInfo(clPlatformID,0x0901,10000,buffer,0)");
  platform->vendor = platform_text(id, CL_PLATFORM_VENDOR, "GetPlatformInfo(clPlatformID,0x0903,10000,buffer,0)");
  platform->name = platform_text(id, CL_PLATFORM_NAME, "GetPlatformInfo(clPlatformID,0x0902,10000,buffer,0)");
  platform->extensions =
      platform_text(id, CL_PLATFORM_EXTENSIONS, "GetPlatformInfo(clPlatformID,0x0904,10000,buffer,0)");

  cl_uint count = 0;
  // 0xFFFFFFFF is CL_DEVICE_TYPE_ALL, so CPUs, GPUs and accelerators are all counted. The same
  // mask must be used in the second call, or the count would not fit the list.
  const cl_int status = clGetDeviceIDs(id, 0xFFFFFFFF, 0, nullptr, &count);
  // The platform's texts are already filled in at this point; just its device list stays empty.
  if (status == CL_DEVICE_NOT_FOUND) return platform;  // a platform without devices
  check(status, "GetDeviceIDs(clPlatformID,0xFFFFFFFF,0,0,&numDevices)");
  std::vector<cl_device_id> devices(count);
  if (count > 0)
    check(clGetDeviceIDs(id, 0xFFFFFFFF, count, devices.data(), nullptr),
          "GetDeviceIDs(clPlatformID,0xFFFFFFFF,numDevices,clDeviceIDs,0)");
  // Each device carries the index of its platform, which is how an entry of the flat list from
  // get_all_devices can be traced back.
  for (const auto device : devices) platform->devices.push_back(get_device(index, device));
  return platform;
}

// Devices come grouped by platform, in driver order. An exception from any platform or device ends
// the whole listing, so callers get either the full list or none.
std::vector<std::shared_ptr<Device>> get_all_devices() {
  std::vector<std::shared_ptr<Device>> all;
  const std::size_t count = get_platform_count();
  for (std::size_t i = 0; i < count; ++i) {
    const auto platform = get_platform(i);
    all.insert(all.end(), platform->devices.begin(), platform->devices.end());
  }
  return all;
}

}  // namespace lumidrex::clHelper
