/*
 * Fills a context holder from the caller's command queue: the queue is asked for its device and
 * then its context, without retaining any of them, and either failed query throws.
 */
#include "lumidrex/gpu/opencl/Context.h"

#include <stdexcept>

namespace lumidrex::opencl {

Context::Context(const void* command_queue)
    : queue_(static_cast<cl_command_queue>(const_cast<void*>(command_queue))) {
  last_error_ = clGetCommandQueueInfo(queue_, CL_QUEUE_DEVICE, sizeof(device_), &device_, nullptr);
  if (last_error_ != CL_SUCCESS) throw std::runtime_error("Unable to get OpenCL the device");
  last_error_ = clGetCommandQueueInfo(queue_, CL_QUEUE_CONTEXT, sizeof(context_), &context_, nullptr);
  if (last_error_ != CL_SUCCESS) throw std::runtime_error("Unable to get OpenCL context");
}

}  // namespace lumidrex::opencl
