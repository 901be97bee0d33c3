#ifndef LUMIDREX_OFX_API_API_H
#define LUMIDREX_OFX_API_API_H
/* The whole OpenFX C interface that plug-ins and the test host use. */

#include "lumidrex/ofx/api/Core.h"
#include "lumidrex/ofx/api/ImageEffect.h"
#include "lumidrex/ofx/api/Memory.h"
#include "lumidrex/ofx/api/Message.h"
#include "lumidrex/ofx/api/MultiThread.h"
#include "lumidrex/ofx/api/OpenCLRender.h"
#include "lumidrex/ofx/api/Param.h"
#include "lumidrex/ofx/api/Pixels.h"
#include "lumidrex/ofx/api/Progress.h"
#include "lumidrex/ofx/api/Property.h"

#endif
