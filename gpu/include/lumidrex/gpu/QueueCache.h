#pragma once
// Process-wide caches of GPU objects made per command queue: entries under an exact key that
// holds the queue handle, each keeping its queue retained, one lock over lookup and making.

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {

// A command queue kept retained while its holder lives, so that a queue handle used in a key
// cannot be released and reused by another queue meanwhile.
class RetainedQueue {
 public:
  explicit RetainedQueue(const void* command_queue) : queue_(command_queue) { retain(); }
  RetainedQueue(const RetainedQueue& other) : queue_(other.queue_) { retain(); }
  RetainedQueue(RetainedQueue&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
  RetainedQueue& operator=(RetainedQueue other) noexcept {
    std::swap(queue_, other.queue_);
    return *this;
  }
  ~RetainedQueue() {
    if (queue_) clReleaseCommandQueue(handle());
  }

  const void* get() const { return queue_; }

 private:
  cl_command_queue handle() const { return static_cast<cl_command_queue>(const_cast<void*>(queue_)); }
  void retain() {
    if (queue_) clRetainCommandQueue(handle());
  }

  const void* queue_;
};

template <class Key, class Value, class Hash>
class QueueCache {
 public:
  // Under the lock: the value stored under key, or else make()'s value, stored when not empty
  // (an empty one is returned and nothing is stored). What make() throws passes through.
  template <class Make>
  std::shared_ptr<Value> find_or_make(Key key, const void* command_queue, Make&& make) {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second.value;
    std::shared_ptr<Value> value = make();
    if (value) entries_.emplace(std::move(key), Entry{value, RetainedQueue(command_queue)});
    return value;
  }
  // Drops every entry; values still held elsewhere stay valid.
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    std::shared_ptr<Value> value;
    RetainedQueue command_queue;
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace lumidrex
