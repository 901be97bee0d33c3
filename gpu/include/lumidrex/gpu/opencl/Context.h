#pragma once
// The device and context behind a command queue: the base of every OpenCL object.

#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex::opencl {

class Context {
 public:
  // Throws "Unable to get OpenCL the device" / "Unable to get OpenCL context".
  explicit Context(const void* command_queue);

  cl_command_queue get_command_queue() const { return queue_; }
  cl_device_id get_device_id() const { return device_; }
  cl_context get_context() const { return context_; }
  cl_int get_last_error() const { return last_error_; }
  void set_last_error(cl_int status) const { last_error_ = status; }

 private:
  cl_command_queue queue_ = nullptr;
  cl_device_id device_ = nullptr;
  cl_context context_ = nullptr;
  mutable cl_int last_error_ = CL_SUCCESS;
};

}  // namespace lumidrex::opencl
