/*
 * Sorts a captured exception by its type into an OFX status and a message text.
 */
#include "lumidrex/ofx/plugin/RenderFailure.h"

#include <new>

#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/ofx/support/Exceptions.h"

namespace lumidrex::ofx {

FailureReport report_of(const std::exception_ptr& failure) {
  try {
    // An exception_ptr can only be inspected by rethrowing it, and it must not be empty here.
    // Handlers are tried in order, so std::exception has to stay below std::bad_alloc, or
    // kOfxStatErrMemory would become kOfxStatFailed.
    std::rethrow_exception(failure);
  } catch (const RenderFailure& e) {
    return {e.status(), e.what()};
  } catch (const OFX::Exception::Suite& e) {
    return {e.status(), e.what()};
  } catch (const texture::memory_exception& e) {
    return {kOfxStatErrMemory, e.what()};
  } catch (const std::bad_alloc& e) {
    return {kOfxStatErrMemory, e.what()};
  } catch (const std::exception& e) {
    return {kOfxStatFailed, e.what()};
  } catch (...) {
    return {kOfxStatFailed, "unknown"};
  }
}

}  // namespace lumidrex::ofx
