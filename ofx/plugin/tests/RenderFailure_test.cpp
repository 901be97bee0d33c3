/*
 * Wraps one failure of each kind in an exception pointer, has report_of turn it into a status and
 * a text, and compares both with the expected pair.
 */
#include "lumidrex/ofx/plugin/RenderFailure.h"

#include <gtest/gtest.h>

#include <new>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/ofx/support/Exceptions.h"

namespace lumidrex::ofx {
namespace {

// The failure is taken by its own type, so make_exception_ptr stores the full exception and not a
// base-class slice, with no try block needed.
template <class E>
FailureReport report(E failure) {
  return report_of(std::make_exception_ptr(failure));
}

TEST(RenderFailure, EachKindOfFailureGivesItsStatusAndText) {
  struct Case {
    FailureReport got;
    OfxStatus status;
    std::string text;
  };
  // The int 42 is no std::exception and has no what(), hence the fixed text "unknown"; an empty
  // message stays empty.
  const Case cases[] = {
      {report(RenderFailure(kOfxStatErrUnsupported, "source image: row bytes")), kOfxStatErrUnsupported,
       "source image: row bytes"},
      {report(OFX::Exception::Suite(kOfxStatErrBadHandle)), kOfxStatErrBadHandle, "kOfxStatErrBadHandle"},
      {report(texture::memory_exception("Unable to create texture: -4")), kOfxStatErrMemory,
       "Unable to create texture: -4"},
      {report(std::bad_alloc()), kOfxStatErrMemory, std::bad_alloc().what()},
      {report(std::runtime_error("Unable to get OpenCL the device")), kOfxStatFailed, "Unable to get OpenCL the device"},
      {report(std::runtime_error("")), kOfxStatFailed, ""},
      {report(42), kOfxStatFailed, "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.status, c.status) << c.text;
    EXPECT_EQ(c.got.text, c.text);
  }
}

}  // namespace
}  // namespace lumidrex::ofx
