#pragma once
// Event record of a running job: one callback slot per kind of event, and a future that
// finishes with the job.
//
// Setters replace a slot and return the record, so that callbacks are attached in one chained
// expression. Raising an event calls the slot's function on the raising thread; an empty slot
// makes it a no-op. Raising complete calls its function, empties every slot (releasing what
// the callbacks captured) and then finishes completion(). Slots are guarded by a mutex, and a
// function is called outside it, so a callback may replace slots of its own record.

#include <QFuture>
#include <QPromise>
#include <cstdint>
#include <functional>
#include <mutex>

#include "lumidrex/core/Error.h"

namespace lumidrex::network {

template <class T>
class Deferred {
 public:
  using ValueHandler = std::function<void(T&)>;
  using ProgressHandler = std::function<void(std::uint64_t total_bytes, std::uint64_t bytes_done,
                                             std::uint64_t total_files, std::uint64_t files_done)>;
  using ErrorHandler = std::function<void(const Error&)>;
  using CompleteHandler = std::function<void()>;

  Deferred() { promise_.start(); }
  Deferred(const Deferred&) = delete;
  Deferred& operator=(const Deferred&) = delete;
  virtual ~Deferred() = default;

  // A value has arrived.
  Deferred& on_fetched(ValueHandler f) { return set(fetched_, std::move(f)); }
  // A value is about to be transferred.
  Deferred& on_started(ValueHandler f) { return set(started_, std::move(f)); }
  Deferred& on_progress(ProgressHandler f) { return set(progress_, std::move(f)); }
  Deferred& on_error(ErrorHandler f) { return set(error_, std::move(f)); }
  // The job has ended; always the last event.
  Deferred& on_complete(CompleteHandler f) { return set(complete_, std::move(f)); }

  void raise_fetched(T& value) const { call(fetched_, value); }
  void raise_started(T& value) const { call(started_, value); }
  void raise_progress(std::uint64_t total_bytes, std::uint64_t bytes_done, std::uint64_t total_files,
                      std::uint64_t files_done) const {
    call(progress_, total_bytes, bytes_done, total_files, files_done);
  }
  void raise_error(const Error& error) const { call(error_, error); }
  void raise_complete() {
    CompleteHandler f;
    {
      std::lock_guard lock(mutex_);
      f = std::move(complete_);
      fetched_ = nullptr;
      started_ = nullptr;
      progress_ = nullptr;
      error_ = nullptr;
      complete_ = nullptr;
    }
    if (f) f();
    promise_.finish();
  }

  // Finishes (without a value) after the complete event's function has returned.
  QFuture<void> completion() const { return completion_; }

 private:
  template <class F>
  Deferred& set(F& slot, F f) {
    std::lock_guard lock(mutex_);
    slot = std::move(f);
    return *this;
  }
  template <class F, class... Args>
  void call(const F& slot, Args&&... args) const {
    F f;
    {
      std::lock_guard lock(mutex_);
      f = slot;
    }
    if (f) f(std::forward<Args>(args)...);
  }

  mutable std::mutex mutex_;
  ValueHandler fetched_;
  ValueHandler started_;
  ProgressHandler progress_;
  ErrorHandler error_;
  CompleteHandler complete_;
  QPromise<void> promise_;
  QFuture<void> completion_ = promise_.future();
};

}  // namespace lumidrex::network
