/*
 * Fills a LutFile from the caller's path, captions and container, has export_lut_file render and
 * write it off the GUI thread, and reports a failure back on the calling thread.
 */
#include "lumidrex/core/Log.h"
#include "lumidrex/core/User.h"
#include "lumidrex/cubeforge/CubeForge.h"
#include "lumidrex/cubeforge/ExportProgress.h"
#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/cubeforge/Modals.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {

bool generate_lut_file(const std::string& path, State look, const LutCaptions& captions,
                       const platform::User& container, Modals& modals, ExportProgress& progress) {
  LutFile file;
  file.path = path;
  file.captions = captions;
  file.container_id = container.get_container_id();
  LutResult result;
  // The lambda borrows file, look and result, which holds because the worker is joined before this
  // call returns. look is moved from here on.
  run_off_gui_thread([&] { result = export_lut_file(file, std::move(look)); });
  if (result) return true;
  progress.hide();
  // GPU failures keep the hint of the look's settings; the others say what went wrong.
  show_error(modals, result.failure == LutFailure::render ? std::string(kLutHint) : result.error.message());
  log_error(true, "CubeForge error: %s", result.error.message().c_str());
  return false;
}

}  // namespace lumidrex::cubeforge
