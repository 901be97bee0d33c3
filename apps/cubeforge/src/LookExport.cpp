/*
 * Turns a look into the text of a .cube file and writes it. export_lut_file checks the size,
 * builds the title and comment, applies the export choices, renders the LUT on a lent queue and
 * formats it in memory; the file is written last. Each failing step returns a LutResult with its
 * own LutFailure, so callers can tell them apart. The process-wide defaults set by
 * configure_export_process must be in place before that.
 */
#include "lumidrex/cubeforge/LookExport.h"

#include <exception>
#include <sstream>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Time.h"
#include "lumidrex/film/RepositoryDefaults.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/CLutCubeOutput.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/TextureDesc.h"
#include "lumidrex/state/PipelineSettings.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

// A queue of the default device, lent for one export.
class LentQueue {
 public:
  // The queue may be null; get() then returns null, and the destructor gives nothing back.
  LentQueue() : queue_(gpu_device_cache::instance().get_default_command_queue()) {}
  ~LentQueue() {
    if (queue_) gpu_device_cache::instance().return_command_queue(queue_);
  }
  LentQueue(const LentQueue&) = delete;
  LentQueue& operator=(const LentQueue&) = delete;
  const void* get() const { return queue_; }

 private:
  const void* queue_;
};

LutResult failed(LutFailure failure, std::string message) {
  return {failure, Error(ErrorCode::failure, std::move(message))};
}

}  // namespace

void configure_export_process() {
  // render_look_lut reads this global at every render, for the film as well as for the Hald
  // identity.
  default_wait_until_completed = true;
  default_work_pixel_format = TextureDesc::PixelFormat::float32;
  default_pixel_format[static_cast<std::size_t>(TextureDesc::Type::texture3d)] = TextureDesc::PixelFormat::float32;
  // Without these a look whose input is ACEScct, DVR or Cineon would fall back to Rec.709.
  set_extended_input_spaces_enabled(true);
  set_camera_profiles_enabled(true);
  install_repository_defaults();
  platform::install_profile_storages();
}

void apply_export_options(State& look) {
  const auto& choice = look.export_options.enabled;
  look.input.enabled = true;
  look.input.camera.enabled = choice.camera_profile;
  look.grain_options.enabled = choice.grain;
  look.bloom_options.enabled = choice.bloom;
  look.halation_options.enabled = choice.halation;
  look.vignette_options.enabled = choice.vignette;
  look.film_damage.enabled = choice.film_damage;
  look.expand.auto_enabled = choice.auto_expand;
  look.film_breath.enabled = choice.film_breath;
  look.gate_weave.enabled = choice.gate_weave;
  look.overscan.enabled = choice.overscan;
  look.output.false_colors.enabled = false;
}

LutResult export_lut_file(const LutFile& file, State look) {
  const std::int32_t size_index = look.export_options.options.resolution;
  const int points = states::export_lut_points(size_index);
  // 0 points marks an index outside the table, so index 1 goes on with 33 points while index 3
  // ends here, before a queue is borrowed.
  if (points == 0)
    return failed(LutFailure::size, "The LUT size " + std::to_string(size_index) +
                                        " is not one of the sizes 0 (17), 1 (33) and 2 (65)");
  const std::string title = lut_title(file.captions, points);
  const std::string comment = lut_comment(file.captions, file.container_id,
                                          look.export_options.enabled.camera_profile, current_utc_time());
  // A disabled look keeps its switches: render_look_lut builds no film for it, and the file holds
  // the plain identity.
  if (look.enabled) apply_export_options(look);

  // Declared outside the try and written after it, so a failed render returns before the file is
  // touched.
  std::string text;
  try {
    // Declared first in the block, hence destroyed last: the queue goes back only after cube and
    // lut, which were made with it, are gone.
    const LentQueue queue;
    // The default device's pool grows on demand: no queue means no device.
    if (!queue.get()) return failed(LutFailure::device, kNoOpenCLDeviceMessage);
    const auto lut = render_look_lut(queue.get(), look, file.identity_levels, file.whole_identity ? 0u : static_cast<std::uint32_t>(points));
    const CLutCubeOutput cube(queue.get(), *lut, size_index, title, comment);
    std::ostringstream out;
    out << cube;
    text = std::move(out).str();
  } catch (const std::exception& e) {
    return failed(LutFailure::render, e.what());
  } catch (...) {
    return failed(LutFailure::render, "unknown error");
  }

  // The writer's text names the file and the reason.
  if (const Error error = write_file_atomically(file.path, text)) return failed(LutFailure::file, error.message());
  return {};
}

}  // namespace lumidrex::cubeforge
