// The OpenCL program of Lumidrex: every kernel of the system in one translation unit.
// Flattened at build time (includes inlined with #line markers) and embedded as text.

// Kernel library: common definitions, then one header per group of kernels.
#include "lumidrex/gpu/kernels/lib.h"

// Device helpers of the film kernels.
#include "shared/KernelUtils.h"
#include "shared/ColorUtils.h"
#include "shared/GrainUtils.h"

// Headers shared by host and device, and device functions that several effects call.
#include "shared/WhiteBalance.h"
#include "shared/PrintExposure.h"
#include "shared/PrintContrast.h"
#include "shared/FilmPrint.h"
#include "shared/OverscanParams.h"
#include "shared/Warp.h"
#include "shared/Halation.h"
#include "shared/FilmGrain.h"
#include "shared/PatchParams.h"
#include "shared/FusedPass.h"
#include "shared/TableLookup.h"

// Film kernels: one file per effect, named after it.
#include "SourceBoost.cl"
#include "WhiteBalance.cl"
#include "FilmCompression.cl"
#include "Vignette.cl"
#include "OutputBlend.cl"
#include "GateWeave.cl"
#include "CameraProfile.cl"
#include "CAReduction.cl"
#include "FilmProfile.cl"
#include "FilmNormalize.cl"
#include "FilmPrint.cl"
#include "ColorHead.cl"
#include "FilmSaturation.cl"
#include "FilmExpand.cl"
#include "Overscan.cl"
#include "ViewportOverlay.cl"
#include "Warp.cl"
#include "Overlay.cl"
#include "FalseColors.cl"
#include "ClippingColors.cl"
#include "Halation.cl"
#include "Bloom.cl"
#include "HalationBloomMixer.cl"
#include "FilmGrain.cl"
#include "ScanGrain.cl"
#include "FilmPatch.cl"
#include "FilmDamage.cl"
// After every per-pixel kernel it fuses.
#include "FusedPass.cl"
