#pragma once
// Work spread over the host's threads, and host mutexes.

#include "lumidrex/ofx/api/MultiThread.h"

namespace OFX::MultiThread {

// Runs multiThreadFunction once per thread and returns when every call has returned.
class Processor {
 public:
  Processor() = default;
  virtual ~Processor();
  virtual void multiThreadFunction(unsigned int threadId, unsigned int nThreads) = 0;
  // nCPUs 0: as many threads as the host has processors. Runs on the calling thread alone
  // when one thread is asked for or the host has no multithread suite. The first failure
  // raised by a thread is raised again here once all threads have returned.
  virtual void multiThread(unsigned int nCPUs = 0);
};

unsigned int getNumCPUs();
unsigned int getThreadIndex();
bool isSpawnedThread();

class Mutex {
 public:
  explicit Mutex(int lockCount = 0);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void lock();
  void unlock();
  bool tryLock();

 private:
  OfxMutexHandle handle_ = nullptr;
};

class AutoMutex {
 public:
  explicit AutoMutex(Mutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~AutoMutex() {
    try {
      mutex_.unlock();
    } catch (...) {
    }
  }
  AutoMutex(const AutoMutex&) = delete;
  AutoMutex& operator=(const AutoMutex&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace OFX::MultiThread
