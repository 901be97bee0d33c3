/*
 * Lends command queues from the device cache to renders that got none from the host. Borrowing
 * picks the next device in turn, then polls its pool until a queue comes free or the time limit
 * passes; each borrowed queue has to go back through return_own_queue.
 */
#include "lumidrex/ofx/plugin/DeviceQueue.h"

#include <exception>
#include <thread>
#include <vector>

#include "lumidrex/gpu/DeviceCache.h"

namespace lumidrex::ofx {
namespace {

// The devices of the first render without a host queue; GPUs that appear later are not used.
const std::vector<const void*>& own_devices() {
  static const std::vector<const void*> devices = gpu_device_cache::instance().get_device_list(kDeviceTypeGPU);
  return devices;
}

std::atomic<std::size_t> next_device_index{0};

}  // namespace

const void* wait_for_queue(const std::function<const void*()>& lend, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The deadline is tested after a failed try, so lend runs at least once even with a zero limit.
  // With 12 ms the tries fall at about 0, 5, 10 and 15 ms, then null is returned.
  for (;;) {
    if (const void* queue = lend()) return queue;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

const void* borrow_own_queue(std::chrono::milliseconds limit) {
  const auto& devices = own_devices();
  if (devices.empty()) return nullptr;
  // The atomic counter spreads concurrent renders: with three devices successive calls get 0, 1,
  // 2, 0. The empty check above keeps the modulus from being zero.
  const std::size_t i = next_device_index.fetch_add(1) % devices.size();
  const auto id = get_device_id(devices[i]);
  return wait_for_queue(
      [id]() -> const void* {
        try {
          return gpu_device_cache::instance().get_command_queue(id);
        } catch (const std::exception&) {
          return nullptr;  // the pool could not grow; another render may return a queue meanwhile
        }
      },
      limit);
}

std::size_t own_device_count() { return own_devices().size(); }

void return_own_queue(const void* queue) {
  if (queue) gpu_device_cache::instance().return_command_queue(queue);
}

bool memory_warning_due(std::atomic<std::int64_t>& last, std::int64_t now) {
  // With last at 100, a call at 105 returns false and leaves it; one at 106 returns true and
  // stores 106.
  if (now - last.load(std::memory_order_relaxed) < 6) return false;
  last.store(now, std::memory_order_relaxed);
  return true;
}

}  // namespace lumidrex::ofx
