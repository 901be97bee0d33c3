#pragma once
// CubeForge's start-up and its LUT export with error boxes.

#include <memory>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/cubeforge/LutText.h"

class QFileDialog;

namespace lumidrex {
struct State;
namespace platform {
class User;
}
}  // namespace lumidrex

namespace lumidrex::cubeforge {

class ExportProgress;
class Modals;

// The whole program: options, checks, container, look, profile lookups, save dialog and one
// export per chosen path, with the progress window shown from the start and hidden before an
// error box and at the end. 0 when every chosen file was written (or the dialog was
// cancelled); -1 after an error box, from the start-up or from an export.
int run_cubeforge(int argc, char** argv, Modals& modals);

// The captions of a loaded look from the container's databases, or the message of the error
// box: no film profile, or camera input whose camera profile is missing.
expected<LutCaptions, std::string> find_captions(const State& look, const platform::User& user);

// The modal save dialog: caption title, filter "*.cube", the desktop folder, file_name
// preselected, the file-name label "LUT File", save mode.
std::unique_ptr<QFileDialog> make_save_dialog(const std::string& title, const std::string& file_name);

// Writes one .cube file from look, a copy that the export changes, on a thread of its own while
// the event loop keeps progress painted. A failure hides progress, shows its error box, then
// writes the log line "CubeForge error: ..."; false then (no complete file written).
bool generate_lut_file(const std::string& path, State look, const LutCaptions& captions,
                       const platform::User& container, Modals& modals, ExportProgress& progress);

}  // namespace lumidrex::cubeforge
