#pragma once
// A look rendered into a .cube file: the export's process settings, its tool choices, the
// identity LUT through the film pipeline, and the file. No user interface: CubeForge shows
// the failures, other programs report them their own way.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/cubeforge/LutText.h"

namespace lumidrex {
struct State;
class CLut;
}  // namespace lumidrex

namespace lumidrex::cubeforge {

// Levels per axis of the identity that the pipeline renders; written out at 17, 33 or 65.
inline constexpr std::uint32_t kLutIdentityLevels = 256;

// Settings of a process that exports LUTs, made before any GPU work and before the first
// input colour-space list: every GPU function waits for its work, work and 3D textures are
// 32-bit float; the input list offers the extended spaces and the camera entry (space mode
// stays 0); records take the gate and patch defaults; containers hold real profile storages.
void configure_export_process();

// Copies the look's export choices into its tool switches: the input and, from the choices,
// its camera profile, grain, bloom, halation, vignette, film damage, automatic expand, film
// breath, gate weave and overscan are switched; false colours are switched off. Film
// compression, developer and clipping colours keep the look's own switches.
void apply_export_options(State& look);

// An identity of `levels` levels per axis (a perfect square) rendered through the look's film
// pipeline when look.enabled, else left the identity. The export choices are expected to be
// applied already. Throws the GPU library's exceptions.
// points 0: every entry, as a Hald image. Otherwise the LUT is meant to be resampled to that
// many points per axis: when the pipeline works pixel by pixel, only the entries that this
// resampling reads are rendered, into a 3D LUT that gives the same values there; other
// pipelines render every entry.
std::shared_ptr<CLut> render_look_lut(const void* command_queue, const State& look,
                                      std::uint32_t levels = kLutIdentityLevels, std::uint32_t points = 0);

struct LutFile {
  std::filesystem::path path;
  LutCaptions captions;
  std::string container_id;  // for the comment
  std::uint32_t identity_levels = kLutIdentityLevels;
  // Renders every entry of the identity even where the file needs fewer (render_look_lut).
  bool whole_identity = false;
};

enum class LutFailure {
  none,
  size,    // options.resolution is outside the size table; nothing was rendered
  device,  // the machine offers no OpenCL device; nothing was rendered
  render,  // the GPU work failed
  file,    // the file could not be written completely
};

struct LutResult {
  LutFailure failure = LutFailure::none;
  Error error;
  explicit operator bool() const { return failure == LutFailure::none; }
};

// Renders look (applying its export choices when it is enabled) on the default command queue
// and writes the .cube file at file.path in one piece: the file is complete or left as it was.
LutResult export_lut_file(const LutFile& file, State look);

}  // namespace lumidrex::cubeforge
