// The device colour steps of a stream colour space, compiled from the shared kernel
// headers into a small test program and run on the first OpenCL device.
#define CL_TARGET_OPENCL_VERSION 200
#include <CL/cl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "lumidrex/core/StreamColorSpace.h"
#include "lumidrex/gpu/kernels/stream_space.h"  // device-only code: nothing for the host
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

// OpenCL source, compiled at run time by SetUpTestSuite. The op numbers of "steps" are a contract
// with run_step and the tests: 0 to 3 are single curves, 4 to 6 the combined transform by
// direction, 7 and 8 the three-channel gamma forms with -1 put in w. An op without a case writes
// nothing. "identity_record" also reports the record's size and field offsets as the device
// compiler sees them.
const char* kProgram = R"CL(
#include "stream_space.h"

kernel void steps(global const float4* in, global float4* out, QVRT_GammaParameters gamma,
                  QVRT_LogParameters log_params, int op) {
  const size_t i = get_global_id(0);
  const float4 c = in[i];
  const float16 eye = stream_matrix_transform_identity();
  switch (op) {
    case 0: out[i] = apply_gamma_forward(c, gamma); break;
    case 1: out[i] = apply_gamma_inverse(c, gamma); break;
    case 2: out[i] = apply_log_forward(c, log_params); break;
    case 3: out[i] = apply_log_inverse(c, log_params); break;
    case 4: out[i] = transform_extended(c, gamma, log_params, eye, eye, QVRT_Forward); break;
    case 5: out[i] = transform_extended(c, gamma, log_params, eye, eye, QVRT_Inverse); break;
    case 6: out[i] = transform_extended(c, gamma, log_params, eye, eye, QVRT_None); break;
    case 7: out[i] = (float4)(apply_gamma_forward(c.xyz, gamma), -1.0f); break;
    case 8: out[i] = (float4)(apply_gamma_inverse(c.xyz, gamma), -1.0f); break;
  }
}

kernel void whole_record(global const float4* in, global float4* out, global const QVRT_StreamSpace* space,
                         int direction) {
  const size_t i = get_global_id(0);
  out[i] = transform(in[i], *space, (QVRT_TransformDirection)direction);
}

kernel void identity_record(global QVRT_StreamSpace* out, global uint* layout) {
  QVRT_StreamSpace s;
  s.type = QVRT_ColorSpace;
  s.expandable = 0;
  s.transform_func = stream_space_transform_func_identity();
  s.transform_lut = stream_space_transform_lut_identity();
  *out = s;
  layout[0] = sizeof(QVRT_StreamSpace);
  layout[1] = __builtin_offsetof(QVRT_StreamSpace, transform_func.cs_forward_matrix);
  layout[2] = __builtin_offsetof(QVRT_StreamSpace, transform_func.cs_inverse_matrix);
  layout[3] = __builtin_offsetof(QVRT_StreamSpace, transform_func.cs_params.gamma);
  layout[4] = __builtin_offsetof(QVRT_StreamSpace, transform_func.cs_params.log);
  layout[5] = __builtin_offsetof(QVRT_StreamSpace, transform_lut.is_identity);
  layout[6] = __builtin_offsetof(QVRT_StreamSpace, transform_lut.forward);
  layout[7] = __builtin_offsetof(QVRT_StreamSpace, transform_lut.inverse);
}
)CL";

// Evaluates the call once and stops the enclosing function on failure. ASSERT_EQ returns without a
// value, so this works only in functions that return void; run_step returns a vector and uses
// EXPECT_EQ instead.
#define CL_CHECK(call)                                   \
  do {                                                   \
    const cl_int err_ = (call);                          \
    ASSERT_EQ(err_, CL_SUCCESS) << #call;                \
  } while (0)

// The device, context, queue and program are static: built once and shared by the tests of the
// suite, since compiling is slow. Buffers belong to the single test and are released after it.
class StreamSpaceKernels : public ::testing::Test {
 protected:
  // Doesn't fail by itself when there is no device or the program won't build. It leaves the
  // handle null, and SetUp turns that into a failure of each test with the reason.
  static void SetUpTestSuite() {
    cl_uint platforms = 0;
    if (clGetPlatformIDs(0, nullptr, &platforms) != CL_SUCCESS || platforms == 0) return;
    std::vector<cl_platform_id> ids(platforms);
    clGetPlatformIDs(platforms, ids.data(), nullptr);
    for (auto platform : ids) {
      // Asks for one device of whatever type. A platform without devices returns an error and the
      // search goes on to the next.
      if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device_, nullptr) == CL_SUCCESS) break;
    }
    if (!device_) return;
    cl_int err = CL_SUCCESS;
    context_ = clCreateContext(nullptr, 1, &device_, nullptr, nullptr, &err);
    queue_ = clCreateCommandQueueWithProperties(context_, device_, nullptr, &err);
    const char* sources[] = {kProgram};
    program_ = clCreateProgramWithSource(context_, 1, sources, nullptr, &err);
    // The first include directory lets the program find stream_space.h, the second the core
    // headers shared with the host.
    const std::string options = std::string("-cl-std=CL2.0 -I ") + LUMIDREX_KERNEL_HEADER_DIR + " -I " + LUMIDREX_CORE_INCLUDE_DIR;
    // The log is fetched in two calls, first its size and then its text, and must be read before
    // the program is released. The null program then makes SetUp print it.
    if (clBuildProgram(program_, 1, &device_, options.c_str(), nullptr, nullptr) != CL_SUCCESS) {
      std::size_t size = 0;
      clGetProgramBuildInfo(program_, device_, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
      build_log_.resize(size);
      clGetProgramBuildInfo(program_, device_, CL_PROGRAM_BUILD_LOG, size, build_log_.data(), nullptr);
      clReleaseProgram(program_);
      program_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    if (program_) clReleaseProgram(program_);
    if (queue_) clReleaseCommandQueue(queue_);
    if (context_) clReleaseContext(context_);
    // The handles are static and outlive the suite, so they are cleared: a repeated run in the
    // same process starts from null again and can't pick up released objects.
    program_ = nullptr;
    queue_ = nullptr;
    context_ = nullptr;
    device_ = nullptr;
  }
  // A failed assertion here keeps the test body from running, so tests may use the handles without
  // checking them. TearDown still runs, with no buffers to release.
  void SetUp() override {
    ASSERT_NE(device_, nullptr) << "no OpenCL device";
    ASSERT_NE(program_, nullptr) << build_log_;
  }

  // The fixture owns the result; callers must not release it. Initial data is copied during the
  // call, so the source may go away afterwards. The copy flag is set only with data, because
  // OpenCL rejects it together with a null pointer.
  cl_mem buffer(std::size_t bytes, const void* data = nullptr) {
    cl_int err = CL_SUCCESS;
    cl_mem m = clCreateBuffer(context_, CL_MEM_READ_WRITE | (data ? CL_MEM_COPY_HOST_PTR : 0), bytes,
                              const_cast<void*>(data), &err);
    EXPECT_EQ(err, CL_SUCCESS);
    buffers_.push_back(m);
    return m;
  }
  void read(cl_mem m, void* out, std::size_t bytes) {
    // The blocking read is also the only wait for the kernel: the queue is created without
    // properties and so runs in order, which means the read ends after the launch queued before
    // it.
    ASSERT_EQ(clEnqueueReadBuffer(queue_, m, CL_TRUE, 0, bytes, out, 0, nullptr, nullptr), CL_SUCCESS);
  }
  void TearDown() override {
    for (auto m : buffers_) clReleaseMemObject(m);
  }

  // Runs one step of the "steps" kernel over the values, four at a time.
  std::vector<float> run_step(int op, const std::vector<float>& values, const QVRT_GammaParameters& gamma,
                              const QVRT_LogParameters& log) {
    // One work-item handles four floats, so 64 values make 16 items. A remainder would be cut off
    // by the division that gives the global size.
    EXPECT_EQ(values.size() % 4, 0u);
    // NaN equals nothing, itself included, so results that were never read back fail the
    // comparisons.
    std::vector<float> out(values.size(), NAN);
    const std::size_t bytes = values.size() * sizeof(float);
    cl_mem in = buffer(bytes, values.data());
    cl_mem result = buffer(bytes);
    cl_int err = CL_SUCCESS;
    cl_kernel k = clCreateKernel(program_, "steps", &err);
    EXPECT_EQ(err, CL_SUCCESS);
    clSetKernelArg(k, 0, sizeof in, &in);
    clSetKernelArg(k, 1, sizeof result, &result);
    // The parameter records are passed by value. OpenCL refuses an argument whose size differs
    // from the kernel's own type, so these two checks notice a host and a device record of
    // different sizes.
    EXPECT_EQ(clSetKernelArg(k, 2, sizeof gamma, &gamma), CL_SUCCESS);
    EXPECT_EQ(clSetKernelArg(k, 3, sizeof log, &log), CL_SUCCESS);
    clSetKernelArg(k, 4, sizeof op, &op);
    const std::size_t global = values.size() / 4;
    EXPECT_EQ(clEnqueueNDRangeKernel(queue_, k, 1, nullptr, &global, nullptr, 0, nullptr, nullptr), CL_SUCCESS);
    read(result, out.data(), bytes);
    clReleaseKernel(k);
    return out;
  }

  static inline cl_device_id device_ = nullptr;
  static inline cl_context context_ = nullptr;
  static inline cl_command_queue queue_ = nullptr;
  static inline cl_program program_ = nullptr;
  static inline std::string build_log_;
  // Collected by buffer and released in TearDown. A test that calls run_step several times holds
  // two buffers for each call until it ends.
  std::vector<cl_mem> buffers_;
};

// Rec.709-style power curve with a linear toe.
constexpr QVRT_GammaParameters kRec709Gamma = {1, 0.45f, 0.018f, 4.5f, 0.099f, 1.099f, 0.081f};
// A log camera curve: log = 0.24719 * log10(5.555556 * lin + 0.052272) + 0.385537, straight below 0.010591.
constexpr QVRT_LogParameters kCameraLog = {
    1, 10.f, 0.247190f, 0.385537f, 5.555556f, 0.052272f, 0.010591f, 0.149658f, 5.367655f, 0.092809f, 3.32192809f};

// Reads count floats on from the address of one field, so the fields must be adjacent floats in
// the order the script expects. The enable flag precedes them in the line and is passed
// separately. Nine significant digits bring a float back exactly.
std::string record_line(const float* fields, std::size_t count, std::uint32_t enabled) {
  std::ostringstream s;
  s.precision(9);
  s << enabled;
  for (std::size_t i = 0; i < count; ++i) s << ' ' << fields[i];
  return s.str();
}

TEST_F(StreamSpaceKernels, CurvesMatchNumpyReference) {
  std::vector<float> values;
  // Sixty values from -0.05 to 1.2 cover both sides of each break. With the four break values they
  // make 64, a multiple of four as run_step needs.
  for (int i = 0; i < 60; ++i) values.push_back(-0.05f + 1.25f * static_cast<float>(i) / 59.f);
  // The break values themselves: each takes the curve branch.
  for (float v : {kRec709Gamma.lin_side_break, kRec709Gamma.gamma_side_break, kCameraLog.lin_side_break,
                  kCameraLog.log_side_break}) {
    values.push_back(v);
  }

  // Three lines go to the script: the gamma record with 6 floats, the log record with 10, and the
  // values. It answers with one line for each step, in the order of the names below, which is also
  // the op order.
  std::ostringstream input;
  input.precision(9);
  input << record_line(&kRec709Gamma.base, 6, 1) << '\n' << record_line(&kCameraLog.base, 10, 1) << '\n';
  for (float v : values) input << v << ' ';
  input << '\n';
  int code = -1;
  const std::string out = test::run_capture(
      {test::python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/stream_curves_reference.py"}, input.str(), &code);
  ASSERT_EQ(code, 0) << out;

  std::istringstream lines(out);
  const char* names[] = {"gamma forward", "gamma inverse", "log forward", "log inverse", "both forward", "both inverse"};
  for (int op = 0; op < 6; ++op) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << names[op];
    std::istringstream row(line);
    const auto got = run_step(op, values, kRec709Gamma, kCameraLog);
    for (std::size_t i = 0; i < values.size(); ++i) {
      double expected = 0;
      ASSERT_TRUE(row >> expected) << names[op] << " " << i;
      // The tolerance is 2e-5 absolute up to a magnitude of 1 and relative beyond: an expected 5
      // allows 1e-4.
      EXPECT_NEAR(got[i], expected, 2e-5 * std::max(1.0, std::fabs(expected)))
          << names[op] << " of " << values[i] << " (entry " << i << ")";
    }
  }

  // The three-channel gamma forms leave w alone and agree with the four-channel ones.
  for (int op : {7, 8}) {
    const auto three = run_step(op, values, kRec709Gamma, kCameraLog);
    // Op 7 pairs with 0 and op 8 with 1, the same curve in its four-channel form.
    const auto four = run_step(op - 7, values, kRec709Gamma, kCameraLog);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i % 4 == 3) {
        EXPECT_EQ(three[i], -1.0f);
      } else {
        EXPECT_EQ(three[i], four[i]) << op << " " << i;
      }
    }
  }
}

TEST_F(StreamSpaceKernels, BreakValuesTakeThePowerBranch) {
  // A curve whose two branches are far apart at the break.
  const QVRT_GammaParameters gamma = {1, 2.f, 0.5f, 100.f, 0.f, 1.f, 0.25f};
  const float below = std::nextafter(0.5f, 0.f);
  const float below_gamma = std::nextafter(0.25f, 0.f);
  // One pixel serves both directions: the first two entries are checked after the forward curve,
  // the last two after the inverse. nextafter gives the closest float under each break.
  const std::vector<float> values = {0.5f, below, 0.25f, below_gamma};
  const auto forward = run_step(0, values, gamma, kCameraLog);
  EXPECT_FLOAT_EQ(forward[0], 0.25f);
  EXPECT_FLOAT_EQ(forward[1], below * 100.f);
  const auto inverse = run_step(1, values, gamma, kCameraLog);
  EXPECT_FLOAT_EQ(inverse[2], 0.5f);
  EXPECT_FLOAT_EQ(inverse[3], below_gamma / 100.f);
}

TEST_F(StreamSpaceKernels, LogInverseFloorsAtSmallestNormalFloat) {
  // Inner term x * 1 - 1 is zero or negative for x <= 1 above the break 0.
  const QVRT_LogParameters log = {1, 2.f, 1.f, 0.5f, 1.f, -1.f, 0.f, 0.f, 1.f, 0.f, 1.f};
  // The inner terms are -0.5, 0, -0.75 and 1. Without the floor the logarithm would be NaN or
  // minus infinity for the first three. With it they become the smallest normal float, 2 to the
  // power -126, and so -126 + 0.5.
  const auto got = run_step(3, {0.5f, 1.0f, 0.25f, 2.0f}, kRec709Gamma, log);
  const float floor_value = std::log2(FLT_MIN) + 0.5f;  // -125.5
  EXPECT_FLOAT_EQ(got[0], floor_value);
  EXPECT_FLOAT_EQ(got[1], floor_value);
  EXPECT_FLOAT_EQ(got[2], floor_value);
  EXPECT_FLOAT_EQ(got[3], 0.5f);  // log2(1) + 0.5
  for (float v : got) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(StreamSpaceKernels, SwitchedOffRecordsAndNoDirectionLeaveColoursUnchanged) {
  // Fields that would divide by zero if evaluated.
  QVRT_GammaParameters gamma_off = {0, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  QVRT_LogParameters log_off = {0, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
  const std::vector<float> values = {-0.2f, 0.f, 0.5f, 1.f, 2.f, 0.018f, 0.3f, 0.75f};
  // The comparison is exact and includes -0.2 and 2, so the transform may not clamp to 0..1
  // either.
  for (int op : {4, 5, 6}) EXPECT_EQ(run_step(op, values, gamma_off, log_off), values) << op;
  // Here both curves are switched on, and the direction alone keeps them from running.
  EXPECT_EQ(run_step(6, values, kRec709Gamma, kCameraLog), values);
}

TEST_F(StreamSpaceKernels, ForwardRunsLogBeforeGammaInverseRunsGammaFirst) {
  const std::vector<float> values = {0.1f, 0.3f, 0.6f, 0.9f};
  // The inner call runs first: log (op 2), then gamma (op 0). Intermediate values pass through a
  // float buffer unrounded, so the combined step can be compared exactly.
  const auto log_then_gamma = run_step(0, run_step(2, values, kRec709Gamma, kCameraLog), kRec709Gamma, kCameraLog);
  const auto gamma_then_log = run_step(2, run_step(0, values, kRec709Gamma, kCameraLog), kRec709Gamma, kCameraLog);
  EXPECT_EQ(run_step(4, values, kRec709Gamma, kCameraLog), log_then_gamma);
  // Shows that the two orders differ for these values; otherwise the equality above would prove
  // nothing about the order.
  EXPECT_NE(run_step(4, values, kRec709Gamma, kCameraLog), gamma_then_log);
  const auto gamma_inv_then_log = run_step(3, run_step(1, values, kRec709Gamma, kCameraLog), kRec709Gamma, kCameraLog);
  EXPECT_EQ(run_step(5, values, kRec709Gamma, kCameraLog), gamma_inv_then_log);
}

TEST_F(StreamSpaceKernels, IdentityRecordMatchesTheHostDeviceForm) {
  // 240 bytes is the size of the whole record, confirmed below by the sizeof that the device
  // reports.
  cl_mem record = buffer(240);
  cl_mem layout = buffer(8 * sizeof(cl_uint));
  cl_int err = CL_SUCCESS;
  cl_kernel k = clCreateKernel(program_, "identity_record", &err);
  ASSERT_EQ(err, CL_SUCCESS);
  clSetKernelArg(k, 0, sizeof record, &record);
  clSetKernelArg(k, 1, sizeof layout, &layout);
  // A single work-item, since the kernel writes one record and one table of offsets.
  const std::size_t one = 1;
  CL_CHECK(clEnqueueNDRangeKernel(queue_, k, 1, nullptr, &one, nullptr, 0, nullptr, nullptr));
  StreamColorSpace::DeviceForm bytes{};
  std::vector<cl_uint> offsets(8);
  read(record, bytes.data(), bytes.size());
  read(layout, offsets.data(), offsets.size() * sizeof(cl_uint));
  clReleaseKernel(k);
  // The layout has no gaps: 12 bytes come before the matrices, which take 64 each (12, 76), then
  // gamma with 7 fields of 4 bytes (140), log with 11 (168), the table's identity flag (212) and
  // its two parts of 12 bytes (216, 228), ending at 240. A field added on one side only moves
  // these numbers.
  EXPECT_EQ(offsets, (std::vector<cl_uint>{240, 12, 76, 140, 168, 212, 216, 228}));
  // Compares byte for byte, so the host must write the same value into each field, not just an
  // equivalent record.
  EXPECT_EQ(bytes, StreamColorSpace().device_form());
}

TEST_F(StreamSpaceKernels, WholeRecordUsesItsOwnGammaAndLog) {
  StreamColorSpace cs;
  cs.transform_func.is_identity = 0;
  // The expected values come from run_step, which uses identity matrices. If this entry were
  // applied, the results would differ.
  cs.transform_func.cs_forward_matrix(0, 1) = 3.f;  // carried, never applied
  cs.transform_func.cs_params.gamma = kRec709Gamma;
  cs.transform_func.cs_params.log = kCameraLog;
  const auto form = cs.device_form();
  const std::vector<float> values = {0.05f, 0.2f, 0.45f, 0.8f, 0.15f, 0.33f, 0.66f, 1.f};
  // The kernel only reads the record, so one buffer serves both directions.
  cl_mem space = buffer(form.size(), form.data());
  for (int direction : {0, 1}) {
    std::vector<float> got(values.size());
    cl_mem in = buffer(values.size() * sizeof(float), values.data());
    cl_mem out = buffer(values.size() * sizeof(float));
    cl_int err = CL_SUCCESS;
    cl_kernel k = clCreateKernel(program_, "whole_record", &err);
    ASSERT_EQ(err, CL_SUCCESS);
    clSetKernelArg(k, 0, sizeof in, &in);
    clSetKernelArg(k, 1, sizeof out, &out);
    clSetKernelArg(k, 2, sizeof space, &space);
    clSetKernelArg(k, 3, sizeof direction, &direction);
    const std::size_t global = values.size() / 4;
    CL_CHECK(clEnqueueNDRangeKernel(queue_, k, 1, nullptr, &global, nullptr, 0, nullptr, nullptr));
    read(out, got.data(), got.size() * sizeof(float));
    clReleaseKernel(k);
    // Direction 0 must match op 4 (forward) and direction 1 op 5 (inverse). This relies on the
    // kernel's cast from int giving the enum values in that order.
    EXPECT_EQ(got, run_step(4 + direction, values, kRec709Gamma, kCameraLog)) << direction;
  }
}

}  // namespace
}  // namespace lumidrex
