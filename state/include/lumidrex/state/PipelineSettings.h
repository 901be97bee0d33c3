#pragma once
// Process-wide pipeline settings, fixed once at start-up before any rendering.
//
// The plug-in's load sets, in order: input space mode 4, camera profiles true,
// false-colour overlay type 1000, extended input spaces true. Programs that set
// nothing run with the initial values.

namespace lumidrex {

// 0 (initial): the input list also offers "dvr_wg_rec709" and "dvr_wg_intermediate".
int input_space_mode();
void set_input_space_mode(int mode);

// Initial true: the input list offers the "camera" entry and the camera vendor choice is enabled.
bool camera_profiles_enabled();
void set_camera_profiles_enabled(bool enabled);

// Initial 0: 999 mirrors the false-colour overlay horizontally, 1000 vertically.
int false_colors_overlay_type();
void set_false_colors_overlay_type(int type);

// Initial false: the input list offers "aces_cct_ap1" and "cineon_log" (and the DVR entries in mode 0).
bool extended_input_spaces_enabled();
void set_extended_input_spaces_enabled(bool enabled);

}  // namespace lumidrex
