// The state file reader alone: the JSON text into a State, then written back.
#include <exception>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "lumidrex/state/State.h"
#include "lumidrex/state/StateJson.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumidrex::fuzz::set_up_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(lumidrex::fuzz::text_of(data, size))};
  lumidrex::State state;
  try {
    lumidrex::read_state_document(in, state);
  } catch (const std::exception&) {
    // A refused file is an answer; the programs report the text.
    return 0;
  }
  std::ostringstream out;
  lumidrex::write_state_document(out, state);
  return 0;
}
