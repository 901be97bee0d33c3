#pragma once
// Command queues of the plug-in's own devices, for renders without a host queue.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumidrex::ofx {

// How long a render waits for a free queue of its own devices.
inline constexpr std::chrono::milliseconds queue_wait_limit{2000};

// Tries lend until it gives a queue, pausing briefly between tries; null once limit has passed.
const void* wait_for_queue(const std::function<const void*()>& lend, std::chrono::milliseconds limit);

// A queue lent by the device cache: the GPU devices (the CPU devices on a machine without a GPU),
// listed once per process and taken in turn by the renders of every instance. Null when there is
// no device or no queue came free within limit. Give it back with return_own_queue.
const void* borrow_own_queue(std::chrono::milliseconds limit = queue_wait_limit);
// How many devices borrow_own_queue takes in turn (listing them on first use); 0 on a machine
// without an OpenCL device.
std::size_t own_device_count();
void return_own_queue(const void* queue);

// True when a texture memory warning may go to the host at now (seconds of the wall clock): at
// most one in 6 seconds, shared by every instance through last.
bool memory_warning_due(std::atomic<std::int64_t>& last, std::int64_t now);

}  // namespace lumidrex::ofx
