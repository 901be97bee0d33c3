#pragma once
// The fixture of every film kernel test: image in, kernel, image out, compared with a numpy
// reference script beside the tests (film_reference.py gives the scripts their protocol).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/gpu/opencl/OpenCL.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex::test {

// A float RGBA image on the host, rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<float> pixels;  // four floats per pixel

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
  float* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Colour ramps over [low, high]: red along x, green along y, blue across both; alpha from
// 0.25 at the top left to 1 at the bottom right.
Image ramp_image(int width, int height, float low = 0.0f, float high = 1.0f);
Image constant_image(int width, int height, float r, float g, float b, float a);
// Images of one width, one below the other: one reference call can check several runs.
Image stacked(const std::vector<Image>& images);

// The image that script (a file beside the tests) computes from the parameters and images,
// of width x height. The script reads one JSON line {"params", "images": [[w, h]...],
// "output": [w, h]} and the images as float32 RGBA, and writes the output the same way. With
// an array of params: one output per entry, stacked (width x height times the count).
Image reference(const std::string& script, const nlohmann::json& params, const std::vector<Image>& images, int width,
                int height);

// Passes when every channel lies within tolerance; otherwise names the worst pixel. A NaN in
// want marks a value that is not compared (a reference's "not comparable"); NaN in got fails.
::testing::AssertionResult images_near(const Image& got, const Image& want, float tolerance);

class FilmKernelTest : public QueueFixture {
 protected:
  // A further queue on the fixture queue's context and device; the caller releases it.
  cl_command_queue another_queue() const {
    const auto shared = static_cast<cl_command_queue>(const_cast<void*>(queue));
    cl_context context = nullptr;
    cl_device_id device = nullptr;
    EXPECT_EQ(clGetCommandQueueInfo(shared, CL_QUEUE_CONTEXT, sizeof context, &context, nullptr), CL_SUCCESS);
    EXPECT_EQ(clGetCommandQueueInfo(shared, CL_QUEUE_DEVICE, sizeof device, &device, nullptr), CL_SUCCESS);
    cl_int status = CL_SUCCESS;
    cl_command_queue made = clCreateCommandQueueWithProperties(context, device, nullptr, &status);
    EXPECT_EQ(status, CL_SUCCESS);
    return made;
  }
  // The floats that a layout test kernel of tests/film_function_tests.cl writes (argument 1)
  // after reading the record (argument 0) on the device.
  std::vector<float> device_fields(const std::string& kernel_name, const void* record, std::size_t record_size,
                                   std::size_t count) const;
  static cl_uint reference_count(cl_command_queue command_queue) {
    cl_uint count = 0;
    EXPECT_EQ(clGetCommandQueueInfo(command_queue, CL_QUEUE_REFERENCE_COUNT, sizeof count, &count, nullptr),
              CL_SUCCESS);
    return count;
  }
  std::shared_ptr<TextureHolder> upload(const Image& image) const;
  static Image download(const std::shared_ptr<TextureHolder>& texture);
  // kernel.process(source, a new destination): of the source's size unless width and height are given.
  Image run(Kernel& kernel, const Image& source, int width = 0, int height = 0) const;
  // Runs the kernel on images[0] and compares with what the script makes of params and all the
  // images (the test binds the kernel's further images itself).
  ::testing::AssertionResult matches_reference(Kernel& kernel, const std::string& script, const nlohmann::json& params,
                                               const std::vector<Image>& images, float tolerance, int width = 0,
                                               int height = 0) const;
  // The same for several cases in one reference call: prepare(i) readies the kernel for
  // cases[i] (set_state) before its run.
  ::testing::AssertionResult matches_reference(Kernel& kernel, const std::string& script, const nlohmann::json& cases,
                                               const std::function<void(std::size_t)>& prepare,
                                               const std::vector<Image>& images, float tolerance, int width = 0,
                                               int height = 0) const;
  // Cases that write their user values into a default State (apply(State&)) and give the same
  // values to the reference (params()); the kernel takes each State through set_state.
  template <class Case>
  ::testing::AssertionResult matches_reference(FilmKernel& kernel, const std::string& script,
                                               const std::vector<Case>& cases, const std::vector<Image>& images,
                                               float tolerance, int width = 0, int height = 0) const {
    nlohmann::json params = nlohmann::json::array();
    for (const auto& c : cases) params.push_back(c.params());
    const auto prepare = [&](std::size_t i) {
      State state;
      cases[i].apply(state);
      kernel.set_state(state);
    };
    return matches_reference(kernel, script, params, prepare, images, tolerance, width, height);
  }
};

}  // namespace lumidrex::test
