/*
 * Keeps four process-wide settings in atomics, each with a getter and a setter that any thread may
 * call. Accesses are relaxed: a reader gets a whole value, but learns nothing about the order of
 * writes to other settings or other data. Code that needs two settings to change together must add
 * its own synchronisation.
 */
#include "lumidrex/state/PipelineSettings.h"

#include <atomic>

namespace lumidrex {
namespace {

// Constant-initialised atomics: valid before any dynamic initialiser runs.
constinit std::atomic<int> g_input_space_mode{0};
// Camera profiles start enabled, unlike the extended input spaces, which start off.
constinit std::atomic<bool> g_camera_profiles{true};
constinit std::atomic<int> g_false_colors_overlay_type{0};
constinit std::atomic<bool> g_extended_input_spaces{false};

}  // namespace

int input_space_mode() { return g_input_space_mode.load(std::memory_order_relaxed); }
// The number is stored as given, with no range check.
void set_input_space_mode(int mode) { g_input_space_mode.store(mode, std::memory_order_relaxed); }

bool camera_profiles_enabled() { return g_camera_profiles.load(std::memory_order_relaxed); }
void set_camera_profiles_enabled(bool enabled) { g_camera_profiles.store(enabled, std::memory_order_relaxed); }

int false_colors_overlay_type() { return g_false_colors_overlay_type.load(std::memory_order_relaxed); }
void set_false_colors_overlay_type(int type) {
  g_false_colors_overlay_type.store(type, std::memory_order_relaxed);
}

bool extended_input_spaces_enabled() { return g_extended_input_spaces.load(std::memory_order_relaxed); }
void set_extended_input_spaces_enabled(bool enabled) {
  g_extended_input_spaces.store(enabled, std::memory_order_relaxed);
}

}  // namespace lumidrex
