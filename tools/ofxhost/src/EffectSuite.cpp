/*
 * Implements the image effect suite, the function table through which a plug-in reaches its
 * effect, clips, images and scratch memory. The functions first resolve the handle to a live host
 * object and answer with a bad-handle status when that fails. Image requests take pixels from the
 * render current at the call, if it belongs to the same instance, and otherwise convert the stored
 * frame. Images handed out belong to the instance until the plug-in releases them.
 */
#include <atomic>
#include <cstdlib>

#include "Live.h"
#include "Render.h"
#include "Suites.h"
#include "lumidrex/ofxhost/Effect.h"
#include "lumidrex/ofxhost/Instance.h"

namespace lumidrex::ofxhost {
namespace {

OfxStatus get_property_set(OfxImageEffectHandle handle, OfxPropertySetHandle* props) {
  auto* effect = Effect::from(handle);
  if (!effect || !props) return kOfxStatErrBadHandle;
  *props = effect->props().handle();
  return kOfxStatOK;
}

OfxStatus get_param_set(OfxImageEffectHandle handle, OfxParamSetHandle* params) {
  auto* effect = Effect::from(handle);
  if (!effect || !params) return kOfxStatErrBadHandle;
  *params = effect->params().handle();
  return kOfxStatOK;
}

// Clips can be defined on descriptors only; an instance has its clips already. The props pointer
// is optional and is filled in only on success.
OfxStatus clip_define(OfxImageEffectHandle handle, const char* name, OfxPropertySetHandle* props) {
  auto* effect = Effect::from(handle);
  if (!effect || !name) return kOfxStatErrBadHandle;
  if (effect->kind() == EffectKind::instance) return kOfxStatErrUnsupported;
  Clip* clip = nullptr;
  const OfxStatus status = effect->define_clip(name, &clip);
  if (status == kOfxStatOK && props) *props = clip->props().handle();
  return status;
}

OfxStatus clip_get_handle(OfxImageEffectHandle handle, const char* name, OfxImageClipHandle* out,
                          OfxPropertySetHandle* props) {
  auto* effect = Effect::from(handle);
  if (!effect || !name || !out) return kOfxStatErrBadHandle;
  Clip* clip = effect->clip(name);
  if (!clip) return kOfxStatErrUnknown;
  *out = clip->handle();
  if (props) *props = clip->props().handle();
  return kOfxStatOK;
}

OfxStatus clip_get_property_set(OfxImageClipHandle handle, OfxPropertySetHandle* props) {
  auto* clip = Clip::from(handle);
  if (!clip || !props) return kOfxStatErrBadHandle;
  *props = clip->props().handle();
  return kOfxStatOK;
}

// The pixels of a clip at a time: the render's output, or an input frame in the clip's
// format (shared within one render, on the render's OpenCL context when it has one).
std::shared_ptr<PixelBuffer> pixels_of(Clip& clip, Instance& instance, double time) {
  RenderContext* render = current_render();
  // A render of another instance must not lend its output or its cached inputs to this one.
  if (render && render->instance != &instance) render = nullptr;
  // The output clip has pixels only while its own instance renders.
  if (clip.is_output()) return render ? render->output : nullptr;
  const HostImage* frame = clip.frame(time);
  if (!frame) return nullptr;
  const auto depth = clip.props().get_string(kOfxImageEffectPropPixelDepth);
  const auto components = clip.props().get_string(kOfxImageEffectPropComponents);
  // Without a render there is nowhere to share the result, so each call converts the frame afresh.
  if (!render) return make_buffer(*frame, depth, components);
  // Held across conversion and upload, so threads that ask for the same clip and time get one
  // shared buffer, and none sees it before the upload is done.
  std::lock_guard lock(render->mutex);
  auto& cached = render->inputs[{clip.name(), time}];
  if (!cached) {
    cached = make_buffer(*frame, depth, components);
    if (render->opencl) upload(*cached, *render->opencl);
  }
  return cached;
}

// The region argument is ignored and the image covers the whole frame. A descriptor's clip has no
// instance and counts as a bad handle, while an unconnected clip or a missing frame gives
// kOfxStatFailed.
OfxStatus clip_get_image(OfxImageClipHandle handle, OfxTime time, const OfxRectD*, OfxPropertySetHandle* out) {
  static std::atomic<long> serial{0};
  auto* clip = Clip::from(handle);
  if (!clip || !out) return kOfxStatErrBadHandle;
  Instance* instance = clip->owner().instance();
  if (!instance) return kOfxStatErrBadHandle;
  if (clip->props().get_int(kOfxImageClipPropConnected) == 0) return kOfxStatFailed;
  auto pixels = pixels_of(*clip, *instance, time);
  if (!pixels) return kOfxStatFailed;
  const auto id = clip->name() + "@" + std::to_string(time) + "#" + std::to_string(++serial);
  auto image = std::make_unique<ImageProps>(
      *instance, std::move(pixels), clip->props().get_string(kOfxImageEffectPropPreMultiplication), id);
  *out = instance->adopt_image(std::move(image))->handle();
  return kOfxStatOK;
}

// The cast also refuses live property sets that are not images, such as a clip's own properties.
// Releasing goes through the instance that adopted the image.
OfxStatus clip_release_image(OfxPropertySetHandle handle) {
  auto* image = dynamic_cast<ImageProps*>(PropertySet::from(handle));
  if (!image) return kOfxStatErrBadHandle;
  return image->owner.release_image(image) ? kOfxStatOK : kOfxStatErrBadHandle;
}

// A stored frame decides the size first; without one, the output clip uses the size of the current
// render's output. The region starts at the origin, so a 1920 by 1080 frame gives 0, 0, 1920,
// 1080.
OfxStatus clip_get_region_of_definition(OfxImageClipHandle handle, OfxTime time, OfxRectD* bounds) {
  auto* clip = Clip::from(handle);
  if (!clip || !bounds) return kOfxStatErrBadHandle;
  Instance* instance = clip->owner().instance();
  if (!instance) return kOfxStatErrBadHandle;
  int width = 0, height = 0;
  if (const HostImage* frame = clip->frame(time)) {
    width = frame->width;
    height = frame->height;
  } else if (RenderContext* render = current_render(); render && render->output && clip->is_output()) {
    width = render->output->width;
    height = render->output->height;
  } else {
    return kOfxStatFailed;
  }
  *bounds = OfxRectD{0, 0, double(width), double(height)};
  return kOfxStatOK;
}

// Zero tells the plug-in to carry on; this host does not interrupt renders.
int abort_render(OfxImageEffectHandle) { return 0; }

// The record behind a memory handle: the block and how many locks are outstanding. The handle is
// the address of this record, not of the data.
struct ImageMemory {
  void* data = nullptr;
  int locks = 0;
};

ImageMemory* memory_of(OfxImageMemoryHandle handle) { return Live<ImageMemory>::find(handle); }

OfxStatus image_memory_alloc(OfxImageEffectHandle, size_t bytes, OfxImageMemoryHandle* out) {
  if (!out) return kOfxStatErrBadHandle;
  auto* memory = new ImageMemory;
  // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up to 16: 100
  // bytes become 115 / 16 = 7 blocks, or 112 bytes.
  memory->data = std::aligned_alloc(16, (bytes + 15) / 16 * 16);
  if (!memory->data) {
    delete memory;
    return kOfxStatErrMemory;
  }
  Live<ImageMemory>::add(memory);
  *out = reinterpret_cast<OfxImageMemoryHandle>(memory);
  return kOfxStatOK;
}

OfxStatus image_memory_free(OfxImageMemoryHandle handle) {
  auto* memory = memory_of(handle);
  if (!memory) return kOfxStatErrBadHandle;
  std::free(memory->data);
  // Once removed, the record is no longer found by a lookup, so the handle must leave the registry
  // before the record is deleted.
  Live<ImageMemory>::remove(memory);
  delete memory;
  return kOfxStatOK;
}

// Locks nest and the block does not move, so repeated locks return the same address.
OfxStatus image_memory_lock(OfxImageMemoryHandle handle, void** data) {
  auto* memory = memory_of(handle);
  if (!memory || !data) return kOfxStatErrBadHandle;
  ++memory->locks;
  *data = memory->data;
  return kOfxStatOK;
}

OfxStatus image_memory_unlock(OfxImageMemoryHandle handle) {
  auto* memory = memory_of(handle);
  // An unlock without a matching lock is refused, which keeps the count from going negative.
  if (!memory || memory->locks == 0) return kOfxStatErrBadHandle;
  --memory->locks;
  return kOfxStatOK;
}

}  // namespace

// The entries are positional and must follow the order of the suite struct's members. Some share a
// signature, such as image_memory_free and image_memory_unlock, so the compiler would not notice
// if those two were swapped.
const OfxImageEffectSuiteV1 kImageEffectSuite = {
    get_property_set,   get_param_set,      clip_define,        clip_get_handle,
    clip_get_property_set, clip_get_image,  clip_release_image, clip_get_region_of_definition,
    abort_render,       image_memory_alloc, image_memory_free,  image_memory_lock,
    image_memory_unlock,
};

}  // namespace lumidrex::ofxhost
