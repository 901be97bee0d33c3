#ifndef LUMIDREX_OFX_API_OPENCL_RENDER_H
#define LUMIDREX_OFX_API_OPENCL_RENDER_H
/* The OpenCL render extension.
   Negotiation: both "supported" properties are the strings "true" or "false";
   ...RenderSupported stands for OpenCL buffers, ...OpenCLSupported for OpenCL images.
   Per render: kOfxImageEffectPropOpenCLEnabled 1 means render with OpenCL on the queue in
   kOfxImageEffectPropOpenCLCommandQueue (the cl_command_queue value itself); each image's
   kOfxImagePropData is then a cl_mem buffer, or kOfxImageEffectPropOpenCLImage a cl_mem image. */

#include "lumidrex/ofx/api/Core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxImageEffectPropOpenCLRenderSupported "OfxImageEffectPropOpenCLRenderSupported"
#define kOfxImageEffectPropOpenCLSupported "OfxImageEffectPropOpenCLSupported"
#define kOfxImageEffectPropOpenCLEnabled "OfxImageEffectPropOpenCLEnabled"
#define kOfxImageEffectPropOpenCLCommandQueue "OfxImageEffectPropOpenCLCommandQueue"
#define kOfxImageEffectPropOpenCLImage "OfxImageEffectPropOpenCLImage"

#define kOfxOpenCLProgramSuite "OfxOpenCLProgramSuite"

typedef struct OfxOpenCLProgramSuiteV1 {
  /* result points to a cl_program that receives the program. */
  OfxStatus (*compileProgram)(const char* pszProgramSource, int fOptional, void* pResult);
} OfxOpenCLProgramSuiteV1;

#ifdef __cplusplus
}
#endif

#endif
