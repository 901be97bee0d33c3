#pragma once
// The OpenCL side of a command: the queue's context and the wait flag.

#include "lumidrex/gpu/opencl/Context.h"

namespace lumidrex::impl {

struct Command {
  Command(const void* queue, bool wait) : context(queue), wait_until_completed(wait) {}
  opencl::Context context;
  bool wait_until_completed;
};

}  // namespace lumidrex::impl
