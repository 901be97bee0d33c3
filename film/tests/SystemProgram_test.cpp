// The film program, embedded by this module and handed to the GPU library at start-up.

#include <gtest/gtest.h>

#include <string>

#include "lumidrex/core/Hash.h"
#include "lumidrex/gpu/opencl/Program.h"

namespace lumidrex {
namespace {

TEST(EmbeddedProgram, FlattenedTextWithLineMarkers) {
  std::string text;
  const auto hash = opencl::embedded_program_source(text);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(hash, fnv1a64(text));
  EXPECT_NE(text.find("__kernel void kernel_lumidrex_pass("), std::string::npos);
  EXPECT_EQ(text.rfind("#line 1 \"film/shaders/opencl/LumidrexKernel.cl\"", 0), 0u);
  EXPECT_NE(text.find("#line 1 \"gpu/include/lumidrex/gpu/kernels/lib.h\""), std::string::npos);
  EXPECT_EQ(text.find("#include \""), std::string::npos);  // every quoted include is inlined
  EXPECT_EQ(text, opencl::load_embedded_symbol_source(opencl::kEmbeddedProgramName));
}

}  // namespace
}  // namespace lumidrex
