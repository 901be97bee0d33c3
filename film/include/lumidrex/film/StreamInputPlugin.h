#pragma once
// The fixed list of input colour spaces of the plug-in and of CubeForge.

#include "lumidrex/film/StreamInput.h"

namespace lumidrex::processor::video {

// Reads the pipeline settings once, when built: the input space mode (the DVR WG entries
// only in mode 0), the extended input spaces flag (ACEScct, DVR WG, Cineon log) and the
// camera profiles flag (the "camera" entry, type 30, last). Rec.709 is first and is the
// default space.
class StreamInputPlugin : public StreamInput {
 public:
  StreamInputPlugin();
};

}  // namespace lumidrex::processor::video
