/*
 * Implements the multithread suite with standard threads and recursive mutexes. A parallel call
 * starts one thread per index, gives each the caller's render context and returns when all have
 * finished. The index and the spawned mark live in thread-local state, which the query functions
 * read. Mutex handles are pointers registered in Live, and a handle is looked up there before it
 * is used.
 */
#include <mutex>
#include <thread>
#include <vector>

#include "Live.h"
#include "Render.h"
#include "Suites.h"
#include "lumidrex/ofxhost/Host.h"

namespace lumidrex::ofxhost {
namespace {

struct ThreadState {
  unsigned int index = 0;
  bool spawned = false;
};

ThreadState& thread_state() {
  thread_local ThreadState state;
  return state;
}

// Spawned threads share the render of the thread that spawned them.
OfxStatus multi_thread(OfxThreadFunctionV1 func, unsigned int count, void* arg) {
  if (!func) return kOfxStatErrBadHandle;
  // Parallel calls do not nest: a thread started here gets an error if it asks for more threads.
  if (thread_state().spawned) return kOfxStatErrExists;
  if (count == 0) return kOfxStatOK;
  // Read in the calling thread, because inside the lambda current_render() would give the new
  // thread's own pointer.
  RenderContext* render = current_render();
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    threads.emplace_back([=] {
      // The thread's state has to be set before func runs, since func may ask for its index or for
      // the render at once.
      thread_state() = ThreadState{i, true};
      current_render() = render;
      func(i, count, arg);
    });
  }
  // Joining keeps arg and the render alive for as long as the threads use them.
  for (auto& t : threads) t.join();
  return kOfxStatOK;
}

OfxStatus num_cpus(unsigned int* count) {
  if (!count) return kOfxStatErrBadHandle;
  const Host* host = Host::current();
  // Zero in the options means that the hardware is asked, and max covers a hardware count of 0,
  // which the standard library allows for unknown.
  const unsigned int configured = host ? host->options().cpus : 0;
  *count = configured ? configured : std::max(1u, std::thread::hardware_concurrency());
  return kOfxStatOK;
}

OfxStatus thread_index(unsigned int* index) {
  if (!index) return kOfxStatErrBadHandle;
  *index = thread_state().index;
  return kOfxStatOK;
}

int is_spawned() { return thread_state().spawned ? 1 : 0; }

struct HostMutex {
  std::recursive_mutex mutex;
};

HostMutex* mutex_of(OfxMutexHandle handle) { return Live<HostMutex>::find(handle); }

OfxStatus mutex_create(OfxMutexHandle* out, int lock_count) {
  if (!out) return kOfxStatErrBadHandle;
  auto* m = new HostMutex;
  Live<HostMutex>::add(m);
  // The creating thread holds these locks and must release each one; recursion keeps a count above
  // 1 from blocking here.
  for (int i = 0; i < lock_count; ++i) m->mutex.lock();
  *out = reinterpret_cast<OfxMutexHandle>(m);
  return kOfxStatOK;
}

OfxStatus mutex_destroy(const OfxMutexHandle handle) {
  auto* m = mutex_of(handle);
  if (!m) return kOfxStatErrBadHandle;
  // Unregistered before deletion, so that a later lookup does not find a freed mutex.
  Live<HostMutex>::remove(m);
  delete m;
  return kOfxStatOK;
}

OfxStatus mutex_lock(const OfxMutexHandle handle) {
  auto* m = mutex_of(handle);
  if (!m) return kOfxStatErrBadHandle;
  m->mutex.lock();
  return kOfxStatOK;
}

OfxStatus mutex_unlock(const OfxMutexHandle handle) {
  auto* m = mutex_of(handle);
  if (!m) return kOfxStatErrBadHandle;
  m->mutex.unlock();
  return kOfxStatOK;
}

OfxStatus mutex_try_lock(const OfxMutexHandle handle) {
  auto* m = mutex_of(handle);
  if (!m) return kOfxStatErrBadHandle;
  return m->mutex.try_lock() ? kOfxStatOK : kOfxStatFailed;
}

}  // namespace

const OfxMultiThreadSuiteV1 kMultiThreadSuite = {
    multi_thread, num_cpus,   thread_index, is_spawned,     mutex_create,
    mutex_destroy, mutex_lock, mutex_unlock, mutex_try_lock,
};

}  // namespace lumidrex::ofxhost
