/*
 * Turns a filter's chain into readable names by matching kernels by pointer; an unmatched or null
 * kernel shows as "?", and a disabled item gains " off".
 */
#include "lumidrex/film/processor/NamedKernel.h"

namespace lumidrex::processor {

std::vector<std::string> chain_names(const Filter& filter, const std::vector<NamedKernel>& members) {
  std::vector<std::string> out;
  for (const auto& item : filter.items()) {
    std::string name = "?";
    for (const auto& member : members)
      if (member.kernel && member.kernel == item.kernel) name = member.name;
    out.push_back(item.enabled ? name : name + " off");
  }
  return out;
}

}  // namespace lumidrex::processor
