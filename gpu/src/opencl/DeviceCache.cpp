/*
 * Lends OpenCL command queues from a process-wide pool and lists the devices found at start-up.
 * Each pool item owns one context and a fixed number of queues for one device; a request takes a
 * free queue from the items of that device and appends another item when all are busy. A lent
 * queue stays marked until return_command_queue clears it. Two locks work together, taken in this
 * order: items_mutex for the list, then the item's own mutex for its in_use flags.
 */
#include "lumidrex/gpu/DeviceCache.h"

#include <algorithm>
#include <shared_mutex>
#include <stdexcept>

namespace lumidrex {
namespace opencl {

gpu_command_queue_item::~gpu_command_queue_item() {
  if (queue) clReleaseCommandQueue(queue);
}

gpu_device_item::gpu_device_item(std::shared_ptr<clHelper::Device> dev) : device(std::move(dev)) {
  cl_int status = CL_SUCCESS;
  cl_device_id id = device->clDeviceID;
  context = clCreateContext(nullptr, 1, &id, nullptr, nullptr, &status);
  if (status != CL_SUCCESS || !context)
    throw std::runtime_error("Unable to create new OpenCL context for device: " + device->name);
  queues.reserve(kQueueCount);
  for (std::size_t i = 0; i < kQueueCount; ++i) {
    // clCreateCommandQueue is deprecated in 2.0; the properties form with none is the same call.
    cl_command_queue queue = clCreateCommandQueueWithProperties(context, id, nullptr, &status);
    if (status != CL_SUCCESS || !queue) {
      // The destructor does not run for a constructor that throws, so the queues made so far and
      // the context are released here, queues first.
      queues.clear();
      clReleaseContext(context);
      throw std::runtime_error("Unable to create new OpenCL command queue for device: " + device->name);
    }
    queues.push_back(std::make_shared<gpu_command_queue_item>(queue));
  }
}

gpu_device_item::~gpu_device_item() {
  // Members are destroyed only after this body, so the queues are dropped by hand to go before
  // their context.
  queues.clear();
  if (context) clReleaseContext(context);
}

}  // namespace opencl

namespace impl {

struct gpu_device_cache {
  std::vector<std::shared_ptr<opencl::gpu_device_item>> items;
  std::vector<std::shared_ptr<clHelper::Device>> devices;
  // Guards the items list: shared for walks, exclusive for appends.
  mutable std::shared_mutex items_mutex;

  // Marks and returns the first free queue of the first item of that device, or null.
  static cl_command_queue lend_from(opencl::gpu_device_item& item) {
    // Callers may hold items_mutex only shared, so two threads can reach the same item; this lock
    // keeps them from marking the same queue.
    std::lock_guard lock(item.mutex);
    for (auto& q : item.queues) {
      if (!q->in_use) {
        q->in_use = true;
        return q->queue;
      }
    }
    return nullptr;
  }

  // Needs items_mutex held, shared or exclusive. A device may have several items, so a fully lent
  // one does not end the walk.
  cl_command_queue lend_existing(cl_device_id id) const {
    for (const auto& item : items) {
      if (!item->device || !item->device->clDeviceID || item->device->clDeviceID != id) continue;
      if (auto queue = lend_from(*item)) return queue;
    }
    return nullptr;
  }
};

}  // namespace impl

namespace {

int type_bit_of(cl_device_id id) {
  if (!id) return kDeviceTypeOther;
  cl_device_type type = 0;
  if (clGetDeviceInfo(id, CL_DEVICE_TYPE, sizeof(type), &type, nullptr) != CL_SUCCESS) return kDeviceTypeOther;
  if (type == CL_DEVICE_TYPE_GPU) return kDeviceTypeGPU;
  if (type == CL_DEVICE_TYPE_CPU) return kDeviceTypeCPU;
  return kDeviceTypeOther;
}

}  // namespace

gpu_device_cache& gpu_device_cache::instance() {
  // A throwing constructor leaves the static uninitialised, so the next call retries.
  struct holder : gpu_device_cache {};
  static holder cache;
  return cache;
}

gpu_device_cache::gpu_device_cache() : impl_(std::make_shared<impl::gpu_device_cache>()) {
  impl_->devices = clHelper::get_all_devices();
  for (const auto& device : impl_->devices) impl_->items.push_back(std::make_shared<opencl::gpu_device_item>(device));
}

gpu_device_cache::~gpu_device_cache() = default;

int gpu_device_cache::device_type_bit(const void* device) {
  if (!device) return kDeviceTypeOther;
  return type_bit_of(static_cast<const clHelper::Device*>(device)->clDeviceID);
}

std::vector<const void*> gpu_device_cache::get_device_list(int type_mask) const {
  // A GPU-only request falls back to CPUs: with one CPU and no GPU, kDeviceTypeGPU returns that
  // CPU, since the mask gains the CPU bit.
  if ((type_mask & kDeviceTypeGPU) && !(type_mask & kDeviceTypeCPU)) {
    const bool has_gpu = std::any_of(impl_->devices.begin(), impl_->devices.end(),
                                     [](const auto& d) { return device_type_bit(d.get()) == kDeviceTypeGPU; });
    if (!has_gpu) type_mask |= kDeviceTypeCPU;
  }
  std::vector<const void*> list;
  // No lock is taken, as devices is filled by the constructor and only items grows later.
  for (const auto& device : impl_->devices)
    if (device_type_bit(device.get()) & type_mask) list.push_back(device.get());
  return list;
}

std::vector<const void*> gpu_device_cache::get_device_list() const {
  return get_device_list(kDeviceTypeGPU | kDeviceTypeCPU);
}

const void* gpu_device_cache::get_device(std::uint64_t device_id) const {
  std::shared_lock lock(impl_->items_mutex);
  for (const auto& item : impl_->items)
    if (item->device && reinterpret_cast<std::uint64_t>(item->device->clDeviceID) == device_id)
      return item->device.get();
  return nullptr;
}

const void* gpu_device_cache::get_default_device() const {
  std::shared_lock lock(impl_->items_mutex);
  if (impl_->items.empty()) return nullptr;
  return impl_->items.back()->device.get();
}

const void* gpu_device_cache::get_command_queue(std::uint64_t device_id) {
  const auto id = reinterpret_cast<cl_device_id>(device_id);
  {
    // The shared lock must end with this block, because a std::shared_mutex cannot be upgraded,
    // and taking it exclusively while still holding it would deadlock.
    std::shared_lock lock(impl_->items_mutex);
    if (auto queue = impl_->lend_existing(id)) return queue;
  }
  std::unique_lock lock(impl_->items_mutex);
  // Another thread may have returned a queue or grown the pool meanwhile.
  if (auto queue = impl_->lend_existing(id)) return queue;
  const auto found = std::find_if(impl_->devices.begin(), impl_->devices.end(),
                                  [&](const auto& d) { return d && d->clDeviceID && d->clDeviceID == id; });
  if (found == impl_->devices.end()) return nullptr;
  // None of this device's queues is free. With kQueueCount queues per item, request kQueueCount +
  // 1 lands here and gets a queue in a new context, so memory objects of the earlier context
  // cannot be used on it.
  auto item = std::make_shared<opencl::gpu_device_item>(*found);
  impl_->items.push_back(item);
  return impl::gpu_device_cache::lend_from(*item);
}

const void* gpu_device_cache::get_default_command_queue() {
  const void* device = get_default_device();
  if (!device) return nullptr;
  return get_command_queue(get_device_id(device));
}

bool gpu_device_cache::return_command_queue(const void* queue) {
  if (!queue) return false;
  // Shared is enough, since only flags change and the item mutex guards those. Returning an
  // already free queue also gives true; false means null or a queue of no item.
  std::shared_lock lock(impl_->items_mutex);
  for (const auto& item : impl_->items) {
    bool found = false;
    {
      std::lock_guard item_lock(item->mutex);
      for (auto& q : item->queues) {
        if (q->queue == queue) {
          found = true;
          q->in_use = false;
        }
      }
    }
    if (found) return true;
  }
  return false;
}

std::uint64_t get_device_id(const void* device) {
  if (!device) return ~0ULL;
  return reinterpret_cast<std::uint64_t>(static_cast<const clHelper::Device*>(device)->clDeviceID);
}

}  // namespace lumidrex
