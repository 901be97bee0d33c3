#pragma once
// Film damage: dust, hairs and scratches of the look's enabled damage types over the frame.

#include <memory>
#include <string>

#include "lumidrex/film/FilmKernel.h"
#include "lumidrex/film/OverscanMask.h"

namespace lumidrex {

// On kernel_lumidrex_pass for its copy. process() draws every enabled type of
// film_damage.damage_types that the patch repository holds, in list order, with one
// PatchKernel each: the first reads the source, every later one reads and writes the
// destination. Each type's amount, opacity and chromaticity are scaled by the record's
// total_amount, opacity and chromaticity (remapped). With damage off, no types, or none drawn,
// the source is copied. Takes the visible-frame mask without the mix-in: it multiplies every
// patch sample.
class FilmDamageKernel : public StateKernel {
 public:
  FilmDamageKernel(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                   const std::string& library_path = {});
  ~FilmDamageKernel() override;

  // The visible-frame mask; an empty pointer means no mask.
  void set_overscan_mask(const std::shared_ptr<TextureHolder>& mask) { overscan_mask_.set(mask); }
  const std::shared_ptr<TextureHolder>& get_overscan_mask() const { return overscan_mask_.get(); }

  using StateKernel::process;
  void process() override;
  // Handed to every PatchKernel (PatchKernel::set_in_place_boxes); on by default.
  void set_in_place_boxes(bool on) { in_place_boxes_ = on; }

 private:
  MaskArgument overscan_mask_;
  bool in_place_boxes_ = true;
};

}  // namespace lumidrex
