#pragma once
// The host's OpenCL context and in-order command queue on the first GPU device, else the
// first device of any kind (PoCL's CPU device on machines without a GPU).

#include <cstddef>
#include <string>

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 200
#endif
#include <CL/cl.h>

namespace lumidrex::ofxhost {

class OpenCLContext {
 public:
  OpenCLContext();  // raises std::runtime_error without a device
  ~OpenCLContext();
  OpenCLContext(const OpenCLContext&) = delete;
  OpenCLContext& operator=(const OpenCLContext&) = delete;

  cl_context context() const { return context_; }
  cl_command_queue queue() const { return queue_; }
  cl_device_id device() const { return device_; }
  const std::string& device_name() const { return device_name_; }

  // A read-write buffer holding a copy of data; raises std::runtime_error on failure.
  cl_mem upload(const void* data, std::size_t bytes);
  // Waits for the queue, then copies the buffer into data.
  void download(cl_mem buffer, void* data, std::size_t bytes);

 private:
  cl_device_id device_ = nullptr;
  cl_context context_ = nullptr;
  cl_command_queue queue_ = nullptr;
  std::string device_name_;
};

}  // namespace lumidrex::ofxhost
