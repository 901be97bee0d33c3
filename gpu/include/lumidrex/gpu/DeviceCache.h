#pragma once
// The process-wide cache of OpenCL devices, one context and a pool of command queues each.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lumidrex/gpu/opencl/ClHelper.h"

namespace lumidrex {
namespace opencl {

struct gpu_command_queue_item {
  bool in_use = false;
  cl_command_queue queue = nullptr;

  explicit gpu_command_queue_item(cl_command_queue q) : queue(q) {}
  ~gpu_command_queue_item();
  gpu_command_queue_item(const gpu_command_queue_item&) = delete;
  gpu_command_queue_item& operator=(const gpu_command_queue_item&) = delete;
};

struct gpu_device_item {
  static constexpr std::size_t kQueueCount = 16;

  std::shared_ptr<clHelper::Device> device;
  cl_context context = nullptr;
  std::vector<std::shared_ptr<gpu_command_queue_item>> queues;
  std::mutex mutex;  // guards the in_use flags of queues

  // A context for the one device and kQueueCount queues on it; throws on failure.
  explicit gpu_device_item(std::shared_ptr<clHelper::Device> device);
  ~gpu_device_item();
  gpu_device_item(const gpu_device_item&) = delete;
  gpu_device_item& operator=(const gpu_device_item&) = delete;
};

}  // namespace opencl

namespace impl {
struct gpu_device_cache;
}

// What a user is told when the machine offers no OpenCL device: no driver is installed, or the
// loader finds none.
inline constexpr char kNoOpenCLDeviceMessage[] =
    "No OpenCL device was found. Install an OpenCL driver (on Debian: pocl-opencl-icd, or your GPU vendor's "
    "driver) and restart the host.";

// Device type bits of the masks.
enum : int {
  kDeviceTypeGPU = 2,
  kDeviceTypeCPU = 4,
  kDeviceTypeOther = 8,
};

struct gpu_device_cache {
  // The one instance; discovery runs on first use and runs again after a failed attempt.
  static gpu_device_cache& instance();

  // Devices whose type bit is in mask, in discovery order. Asking for GPU devices on a
  // machine without any gives the CPU devices in their place.
  virtual std::vector<const void*> get_device_list(int type_mask) const;
  virtual std::vector<const void*> get_device_list() const;  // mask 6
  virtual const void* get_device(std::uint64_t device_id) const;
  virtual const void* get_default_device() const;
  // Lends a free queue of the device (null for an unknown id); grows the pool when all are lent.
  virtual const void* get_command_queue(std::uint64_t device_id);
  virtual const void* get_default_command_queue();
  // True when some device item holds the queue.
  virtual bool return_command_queue(const void* queue);
  virtual ~gpu_device_cache();

  // The type bit of a device handle: 2 GPU, 4 CPU, 8 anything else or null.
  static int device_type_bit(const void* device);

  gpu_device_cache(const gpu_device_cache&) = delete;
  gpu_device_cache& operator=(const gpu_device_cache&) = delete;

 protected:
  gpu_device_cache();

 private:
  std::shared_ptr<impl::gpu_device_cache> impl_;
};

// clDeviceID of a device handle, all ones for null.
std::uint64_t get_device_id(const void* device);

}  // namespace lumidrex
