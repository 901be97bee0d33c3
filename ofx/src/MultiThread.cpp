/*
 * Spreads work over the host's threads and wraps the host's mutexes. Processor::multiThread gives
 * the host run_slice as a plain callback, which calls multiThreadFunction with a thread index and
 * count. Without a thread suite the work runs on the calling thread, while a Mutex cannot be
 * created at all.
 */
#include "lumidrex/ofx/support/MultiThread.h"

#include <exception>
#include <mutex>

#include "lumidrex/ofx/support/Exceptions.h"
#include "lumidrex/ofx/support/Host.h"

namespace OFX::MultiThread {
namespace {

struct Run {
  Processor* processor;
  std::mutex mutex;
  std::exception_ptr failure;
};

// Called on host threads: nothing may leave it.
void run_slice(unsigned int threadIndex, unsigned int threadMax, void* customArg) {
  auto* run = static_cast<Run*>(customArg);
  try {
    run->processor->multiThreadFunction(threadIndex, threadMax);
  } catch (...) {
    std::lock_guard lock(run->mutex);
    // The first failure is kept; later ones from other threads are dropped.
    if (!run->failure) run->failure = std::current_exception();
  }
}

}  // namespace

Processor::~Processor() = default;

void Processor::multiThread(unsigned int nCPUs) {
  if (nCPUs == 0) nCPUs = getNumCPUs();
  // Index 0 of 1 means the whole job, so the result is the same without threads.
  if (nCPUs <= 1 || !Private::gThreadSuite) {
    multiThreadFunction(0, 1);
    return;
  }
  // Lives on this stack frame, which works because the suite's multiThread returns only after all
  // slices have finished.
  Run run{this, {}, nullptr};
  const OfxStatus status = Private::gThreadSuite->multiThread(run_slice, nCPUs, &run);
  // Comes before the status check, so the caller sees the original exception rather than a general
  // suite error.
  if (run.failure) std::rethrow_exception(run.failure);
  throwSuiteStatusException(status);
}

unsigned int getNumCPUs() {
  unsigned int n = 1;
  // A failed query counts as one processor, whatever the host wrote to n.
  if (Private::gThreadSuite && Private::gThreadSuite->multiThreadNumCPUs(&n) != kOfxStatOK) n = 1;
  return n;
}

unsigned int getThreadIndex() {
  unsigned int index = 0;
  if (Private::gThreadSuite) Private::gThreadSuite->multiThreadIndex(&index);
  return index;
}

bool isSpawnedThread() { return Private::gThreadSuite && Private::gThreadSuite->multiThreadIsSpawnedThread() != 0; }

Mutex::Mutex(int lockCount) {
  if (!Private::gThreadSuite) throw Exception::HostInadequate(kOfxMultiThreadSuite);
  throwSuiteStatusException(Private::gThreadSuite->mutexCreate(&handle_, lockCount));
}

Mutex::~Mutex() {
  if (handle_) Private::gThreadSuite->mutexDestroy(handle_);
}

void Mutex::lock() { throwSuiteStatusException(Private::gThreadSuite->mutexLock(handle_)); }
void Mutex::unlock() { throwSuiteStatusException(Private::gThreadSuite->mutexUnLock(handle_)); }
bool Mutex::tryLock() { return Private::gThreadSuite->mutexTryLock(handle_) == kOfxStatOK; }

}  // namespace OFX::MultiThread
