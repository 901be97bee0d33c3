/*
 * Creates textures through the OpenCL implementation while callers see only the general
 * TextureHolder type. Failures are logged and leave as one exception type.
 */
#include "lumidrex/gpu/TextureHolder.h"

#include <stdexcept>

#include "lumidrex/core/Log.h"
#include "opencl/TextureHolder.h"

namespace lumidrex {

std::shared_ptr<TextureHolder> TextureHolder::Make(const void* command_queue, const TextureDesc& desc,
                                                   const void* data, bool from_device) {
  // Whatever is thrown becomes texture::memory_exception with its message kept where there is one.
  // TexturePool::texture() catches exactly that type to free idle textures and retry, so another
  // type escaping here would skip the retry.
  try {
    return std::make_shared<opencl::TextureHolder>(command_queue, desc, data, from_device);
  } catch (const texture::memory_exception& e) {
    log_error(true, "TextureHolder::Make: memory error: %s", e.what());
    throw texture::memory_exception(e.what());
  } catch (const std::runtime_error& e) {
    log_error(true, "TextureHolder::Make: %s", e.what());
    throw texture::memory_exception(e.what());
  } catch (...) {
    log_error(true, "TextureHolder::Make: unknown error");
    throw texture::memory_exception("Texture GPU memory allocation error");
  }
}

std::shared_ptr<TextureHolder> TextureHolder::Make(const void* command_queue, const TextureDesc& desc,
                                                   const void* data) {
  return Make(command_queue, desc, data, false);
}

}  // namespace lumidrex
