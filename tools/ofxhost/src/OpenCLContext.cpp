/*
 * Owns one OpenCL device, context and command queue, and copies bytes between host memory and
 * buffers. Failing calls throw with the OpenCL status through check. Both copies block, so the
 * caller's memory is free for reuse on return.
 */
#include "lumidrex/ofxhost/OpenCLContext.h"

#include <stdexcept>
#include <vector>

namespace lumidrex::ofxhost {
namespace {

void check(cl_int status, const char* what) {
  if (status != CL_SUCCESS) throw std::runtime_error(std::string(what) + " failed with " + std::to_string(status));
}

cl_device_id first_device(cl_device_type type) {
  cl_uint platforms = 0;
  if (clGetPlatformIDs(0, nullptr, &platforms) != CL_SUCCESS || platforms == 0) return nullptr;
  std::vector<cl_platform_id> ids(platforms);
  clGetPlatformIDs(platforms, ids.data(), nullptr);
  for (auto platform : ids) {
    cl_device_id device = nullptr;
    cl_uint n = 0;
    // A platform without a device of this type reports an error, which just moves the search to
    // the next platform.
    if (clGetDeviceIDs(platform, type, 1, &device, &n) == CL_SUCCESS && n > 0) return device;
  }
  return nullptr;
}

}  // namespace

OpenCLContext::OpenCLContext() {
  // Prefers a GPU on whichever platform has one, before settling for another kind of device.
  device_ = first_device(CL_DEVICE_TYPE_GPU);
  if (!device_) device_ = first_device(CL_DEVICE_TYPE_ALL);
  if (!device_) throw std::runtime_error("no OpenCL device");
  char name[256] = {};
  // One byte is held back so the name stays terminated.
  clGetDeviceInfo(device_, CL_DEVICE_NAME, sizeof name - 1, name, nullptr);
  device_name_ = name;
  cl_int status = CL_SUCCESS;
  context_ = clCreateContext(nullptr, 1, &device_, nullptr, nullptr, &status);
  check(status, "clCreateContext");
  queue_ = clCreateCommandQueueWithProperties(context_, device_, nullptr, &status);
  if (status != CL_SUCCESS) {
    // The destructor does not run when a constructor throws, so the context is released by hand.
    clReleaseContext(context_);
    check(status, "clCreateCommandQueueWithProperties");
  }
}

OpenCLContext::~OpenCLContext() {
  if (queue_) {
    clFinish(queue_);
    clReleaseCommandQueue(queue_);
  }
  if (context_) clReleaseContext(context_);
}

// The caller owns the returned buffer and must release it. Zero bytes throw, because OpenCL
// refuses empty buffers.
cl_mem OpenCLContext::upload(const void* data, std::size_t bytes) {
  cl_int status = CL_SUCCESS;
  cl_mem buffer = clCreateBuffer(context_, CL_MEM_READ_WRITE, bytes, nullptr, &status);
  check(status, "clCreateBuffer");
  status = clEnqueueWriteBuffer(queue_, buffer, CL_TRUE, 0, bytes, data, 0, nullptr, nullptr);
  if (status != CL_SUCCESS) {
    clReleaseMemObject(buffer);
    check(status, "clEnqueueWriteBuffer");
  }
  return buffer;
}

void OpenCLContext::download(cl_mem buffer, void* data, std::size_t bytes) {
  // Waits for work queued earlier, such as a plug-in's kernels, and reports a failed wait before
  // reading.
  check(clFinish(queue_), "clFinish");
  check(clEnqueueReadBuffer(queue_, buffer, CL_TRUE, 0, bytes, data, 0, nullptr, nullptr), "clEnqueueReadBuffer");
}

}  // namespace lumidrex::ofxhost
