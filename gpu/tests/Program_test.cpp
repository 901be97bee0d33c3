/*
 * Follows an OpenCL program from its embedded source to a built program and a binary on disk.
 * make_program loads the binary from the cache folder if its trailer is intact and fits the
 * driver, and otherwise builds the source and stores the result; get_program keeps programs in
 * memory per context on top of that. The tests tell these paths apart by the counters of
 * program_stats, which run on through the process, so they compare values from before and after a
 * call. The cache folder is a process-wide setting too.
 */
#include "lumidrex/gpu/opencl/Program.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <fstream>
#include <random>
#include <sstream>

#include "../src/opencl/BinaryFile.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using opencl::Context;

std::string embedded() {
  std::string text;
  opencl::embedded_program_source(text);
  return text;
}

// Creating the kernel is the test itself, so the program must already be built. The kernel is
// released again and only the status counts.
bool has_kernel(cl_program program, const char* name) {
  cl_int status = CL_SUCCESS;
  cl_kernel kernel = clCreateKernel(program, name, &status);
  if (kernel) clReleaseKernel(kernel);
  return status == CL_SUCCESS;
}

class Program : public test::QueueFixture {
 protected:
  // A private cache folder, for tests that look at the files.
  std::filesystem::path own_cache() {
    // Must be called before the program under test is made, as the folder is looked up while it is
    // built and stored.
    const auto dir = test::make_temp_dir("opencl-cache");
    set_opencl_cache_dir(dir.string());
    return dir;
  }
};

TEST(EmbeddedProgram, SymbolLookupByName) {
  const auto text = opencl::load_embedded_symbol_source("tests/gpu_test_kernels.cl");
  EXPECT_NE(text.find("kernel_test_global_id"), std::string::npos);
  // A closing zero byte would count as part of the text and change its hash.
  EXPECT_NE(text.back(), '\0');

  // Start values that differ from the expected result, so the 1 below must come from the call.
  std::uint32_t length = 7;
  int status = -1;
  EXPECT_EQ(opencl::find_embedded_symbol_source("a/b.cl", length, status), nullptr);
  EXPECT_EQ(status, 1);
  try {
    opencl::load_embedded_symbol_source("a/b.cl");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "could not find embedded opencl code for 'a/b.cl' error: kernel source is not found");
  }
  // Names beyond the lookup's buffers are refused, not copied.
  EXPECT_EQ(opencl::find_embedded_symbol_source(std::string(9996, 'x'), length, status), nullptr);
  EXPECT_EQ(status, 1);
}

TEST(BinaryFile, TrailerRefusesEveryDamage) {
  const std::string binary = "poclbin-some-bytes-of-a-program";
  const std::string good = opencl::impl::encode_binary_file(binary, 42);
  // The second argument is the driver key. The program's bytes come back without the trailer, as a
  // view and not a copy.
  ASSERT_EQ(opencl::impl::decode_binary_file(good, 42), std::optional<std::string_view>(binary));
  EXPECT_FALSE(opencl::impl::decode_binary_file(good, 43));  // another driver
  EXPECT_FALSE(opencl::impl::decode_binary_file("", 42));
  EXPECT_FALSE(opencl::impl::decode_binary_file(good.substr(0, good.size() - 1), 42));
  // Here the trailer is whole and the program has lost its first byte, whereas the line above cuts
  // into the trailer.
  EXPECT_FALSE(opencl::impl::decode_binary_file(good.substr(1), 42));
  std::string flipped = good;
  // Length, key and trailer stay as they were, so only a check over the contents can notice this.
  flipped[5] ^= 1;
  EXPECT_FALSE(opencl::impl::decode_binary_file(flipped, 42));
  EXPECT_FALSE(opencl::impl::decode_binary_file(binary, 42));  // a raw driver binary without trailer
}

TEST_F(Program, BinaryNameFormat) {
  const Context context(queue);
  const auto device_hash = fnv1a64(opencl::get_device_name(context));
  // A text whose hash is below 2^60 keeps its leading zero; the device part is not padded.
  std::string source;
  // The shift leaves the top hex digit of the hash. About one text in 16 has 0 there, so the
  // search is short.
  for (int i = 0; fnv1a64(source) >> 60 != 0; ++i) source = "text" + std::to_string(i);
  char expected[64];
  // The leading 0 is written out and followed by 15 padded digits, so a name that lost its zero
  // would not match.
  std::snprintf(expected, sizeof expected, "0%015" PRIx64 "_%" PRIx64, fnv1a64(source), device_hash);
  EXPECT_EQ(opencl::program_binary_name(context, source), expected);
  // 17 is 16 digits and the underscore. snprintf with no buffer returns the length it would have
  // written.
  EXPECT_EQ(opencl::program_binary_name(context, source).size(), 17 + std::snprintf(nullptr, 0, "%" PRIx64, device_hash));
}

TEST_F(Program, FirstBuildStoresTheBinaryAndTheNextLoadsIt) {
  const auto dir = own_cache();
  const Context context(queue);
  const auto text = embedded();
  const auto file = dir / opencl::program_binary_name(context, text);
  EXPECT_FALSE(opencl::has_program_binary(context, text));

  const auto before = opencl::program_stats();
  cl_program cold = opencl::make_program(context, text, "", "kernel_lumidrex_pass");
  const auto after_cold = opencl::program_stats();
  EXPECT_EQ(after_cold.source_builds, before.source_builds + 1);  // built once, not twice
  EXPECT_EQ(after_cold.binaries_stored, before.binaries_stored + 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_TRUE(opencl::has_program_binary(context, text));
  EXPECT_TRUE(has_kernel(cold, "kernel_lumidrex_pass"));

  // cold is still alive, yet this counts as a load: make_program goes to the disk each time and
  // does not hand out an earlier program.
  cl_program warm = opencl::make_program(context, text, "", "kernel_lumidrex_pass");
  const auto after_warm = opencl::program_stats();
  EXPECT_EQ(after_warm.source_builds, after_cold.source_builds);
  EXPECT_EQ(after_warm.binary_loads, after_cold.binary_loads + 1);
  EXPECT_TRUE(has_kernel(warm, "kernel_lumidrex_pass"));
  // No temporary files are left beside the binary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  // make_program gives its caller a reference to release, unlike get_program, whose cache keeps
  // the program.
  clReleaseProgram(cold);
  clReleaseProgram(warm);
}

TEST_F(Program, DamagedBinariesAreReplaced) {
  const Context context(queue);
  const auto text = embedded();
  // A good file to damage, from the shared folder (built there once per run).
  const auto shared = opencl_cache_dir();
  ASSERT_FALSE(shared.empty());
  // Only makes sure that the file exists. This and the read below must come before own_cache,
  // which points the cache at another folder.
  clReleaseProgram(opencl::make_program(context, text, "", "kernel_lumidrex_pass"));
  const auto good = read_file(std::filesystem::path(shared) / opencl::program_binary_name(context, text));
  ASSERT_TRUE(good.has_value());

  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  std::string flipped = *good;
  // Same length as the good file, with a few bits changed a third of the way in.
  flipped[flipped.size() / 3] ^= 0x5a;
  // The good program with a valid trailer, but made for another driver key, so only the key gives
  // it away.
  std::string foreign = opencl::impl::encode_binary_file(
      good->substr(0, good->size() - opencl::impl::kBinaryTrailerSize), 0x1234);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"garbage", garbage},
      {"truncated", good->substr(0, good->size() / 2)},  // the driver itself would abort on this one
      {"flipped", flipped},
      {"other driver", foreign},
  };
  const auto dir = own_cache();
  const auto file = dir / opencl::program_binary_name(context, text);
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    // Overwrites the file repaired in the round before, so each case starts from its own damage. A
    // returned error would be true.
    ASSERT_FALSE(write_file_atomically(file, content));
    const auto before = opencl::program_stats();
    cl_program program = opencl::make_program(context, text, "", "kernel_lumidrex_pass");
    const auto after = opencl::program_stats();
    EXPECT_TRUE(has_kernel(program, "kernel_lumidrex_pass"));
    clReleaseProgram(program);
    // One damaged file must cost exactly one rejection, one build from source and one store, and
    // the stored file must decode again.
    EXPECT_EQ(after.binaries_rejected, before.binaries_rejected + 1);
    EXPECT_EQ(after.source_builds, before.source_builds + 1);
    EXPECT_EQ(after.binaries_stored, before.binaries_stored + 1);
    const auto repaired = read_file(file);
    ASSERT_TRUE(repaired.has_value());
    EXPECT_TRUE(opencl::impl::decode_binary_file(*repaired, opencl::impl::driver_key(context)));
  }
  // The repaired file serves the next build.
  const auto before = opencl::program_stats();
  clReleaseProgram(opencl::make_program(context, text, "", "kernel_lumidrex_pass"));
  EXPECT_EQ(opencl::program_stats().binary_loads, before.binary_loads + 1);
}

TEST_F(Program, MissingOrUnsetFolderOnlyDisablesTheDiskCache) {
  const Context context(queue);
  const auto text = embedded();
  // The parent exists but this folder does not, so a write into it fails.
  const auto dir = test::make_temp_dir("opencl-cache") / "missing";
  set_opencl_cache_dir(dir.string());
  const auto before = opencl::program_stats();
  cl_program program = opencl::make_program(context, text, "", "kernel_lumidrex_pass");
  EXPECT_TRUE(has_kernel(program, "kernel_lumidrex_pass"));
  clReleaseProgram(program);
  // The cache must not create the folder on its own.
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_EQ(opencl::program_stats().source_builds, before.source_builds + 1);
  // A binary that cannot be written is not reported.
  std::ifstream log(log_path());
  std::stringstream content;
  content << log.rdbuf();
  // Looks for the path and not for a message, so any report that names the folder is caught
  // whatever its wording.
  EXPECT_EQ(content.str().find(dir.string()), std::string::npos);

  set_opencl_cache_dir("");
  EXPECT_FALSE(opencl::has_program_binary(context, text));
  program = opencl::make_program(context, text, "", "kernel_lumidrex_pass");
  clReleaseProgram(program);
  // With no folder set, joining folder, slash and name would give a file in the root directory, so
  // none may appear there.
  EXPECT_FALSE(std::filesystem::exists("/" + opencl::program_binary_name(context, text)));
}

TEST_F(Program, LookupCachesPerContextAndProgram) {
  const Context context(queue);
  cl_program a = opencl::get_program(context, "kernel_lumidrex_pass", "");
  // Another kernel of the same program yields the same object: the cache goes by program and not
  // by kernel name.
  EXPECT_EQ(opencl::get_program(context, "kernel_crop", ""), a);
  cl_program t = opencl::get_program(context, "kernel_test_global_id", "tests/gpu_test_kernels.cl");
  EXPECT_NE(t, a);
  EXPECT_TRUE(has_kernel(t, "kernel_test_global_id"));

  // Another queue of the same context shares the program: nothing is loaded or built again.
  const void* other_queue = gpu_device_cache::instance().get_default_command_queue();
  const Context other(other_queue);
  // Two different queues on one context are the premise of what follows; without them the equal
  // programs would prove nothing.
  ASSERT_NE(other.get_command_queue(), context.get_command_queue());
  ASSERT_EQ(other.get_context(), context.get_context());
  auto before = opencl::program_stats();
  EXPECT_EQ(opencl::get_program(other, "kernel_lumidrex_pass", ""), a);
  EXPECT_EQ(opencl::program_stats().binary_loads, before.binary_loads);
  EXPECT_EQ(opencl::program_stats().source_builds, before.source_builds);
  gpu_device_cache::instance().return_command_queue(other_queue);

  // A context of its own has its own program object, made from the stored binary.
  cl_int status = CL_SUCCESS;
  cl_device_id device = context.get_device_id();
  // Same device, so the binary name and driver key are the same and the file stored earlier fits,
  // while a program object itself cannot be used across contexts.
  cl_context own = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
  ASSERT_EQ(status, CL_SUCCESS);
  cl_command_queue own_queue = clCreateCommandQueueWithProperties(own, device, nullptr, &status);
  ASSERT_EQ(status, CL_SUCCESS);
  before = opencl::program_stats();
  cl_program b = opencl::get_program(Context(own_queue), "kernel_lumidrex_pass", "");
  EXPECT_NE(b, a);
  EXPECT_EQ(opencl::program_stats().binary_loads, before.binary_loads + 1);
  EXPECT_EQ(opencl::program_stats().source_builds, before.source_builds);
  clReleaseCommandQueue(own_queue);
  clReleaseContext(own);
}

TEST_F(Program, FailuresCarryTheirTexts) {
  const Context context(queue);
  try {
    opencl::get_program(context, "kernel_broken", "tests/broken.cl");
    FAIL();
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    // Only the start is compared, since the build log that follows differs between drivers. The
    // log must still name the undeclared identifier.
    EXPECT_EQ(what.rfind("Unable to build OpenCL program from: 'tests/broken.cl' on: kernel_broken: \n[", 0), 0u)
        << what;
    EXPECT_NE(what.find("undefined_name"), std::string::npos);
  }
  try {
    opencl::get_program(context, "kernel_x", "no/such.cl");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "could not find embedded opencl code for 'no/such.cl' error: kernel source is not found");
  }
  try {
    // Storing a binary has to build the source first, so a text that does not compile fails here
    // too, with a message that has no program name to give.
    opencl::store_program_binary(context, "__kernel void k() { nope }");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unable to build OpenCL program from: ': \n[", 0), 0u) << e.what();
  }
  // An empty source is refused with an exception and not answered with false.
  EXPECT_THROW(opencl::has_program_binary(context, ""), std::runtime_error);
}

}  // namespace
}  // namespace lumidrex
