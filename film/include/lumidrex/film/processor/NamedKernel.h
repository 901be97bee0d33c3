#pragma once
// The kernels of a pipeline stage by their member names, for tests, benchmarks and logs.

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/processor/Filter.h"

namespace lumidrex::processor {

struct NamedKernel {
  const char* name;
  std::shared_ptr<Kernel> kernel;  // empty for a member that was not built
};

// The chain's items in order, each by the name of the member holding its kernel ("?" for none,
// a nested filter included); a disabled item's name carries " off".
std::vector<std::string> chain_names(const Filter& filter, const std::vector<NamedKernel>& members);

}  // namespace lumidrex::processor
