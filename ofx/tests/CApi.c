/* The interface compiles as C. */
#include <stddef.h>

#include "lumidrex/ofx/api/Api.h"

size_t lumidrex_ofx_c_plugin_record_size(void) { return sizeof(OfxPlugin); }
