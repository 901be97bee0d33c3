#ifndef LUMIDREX_OFX_API_MEMORY_H
#define LUMIDREX_OFX_API_MEMORY_H
/* The memory suite: host memory for plug-ins. */

#include "lumidrex/ofx/api/Core.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMemorySuite "OfxMemorySuite"

typedef struct OfxMemorySuiteV1 {
  /* handle: an effect instance or NULL. */
  OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
  OfxStatus (*memoryFree)(void* allocatedData);
} OfxMemorySuiteV1;

#ifdef __cplusplus
}
#endif

#endif
