/*
 * Supplies OpenCL source text from inside the process. A name is turned into two linker symbols,
 * the text and its length, which are searched first in the object holding this code and then in
 * the running program. The default program text is kept with its hash behind a mutex: it is handed
 * over by set_embedded_program_source or looked up once on first use, and a later hand-over
 * replaces it.
 */
#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lumidrex/core/Hash.h"
#include "lumidrex/gpu/opencl/Program.h"

namespace lumidrex::opencl {
namespace {

// Longest name that fits the fixed symbol buffers of the lookup together with "_len".
constexpr std::size_t kMaxSymbolName = 9995;

// For example "cl/blur.cl" becomes cl_blur_cl, and its length is then expected under
// cl_blur_cl_len.
std::string symbol_of(const std::string& name) {
  std::string symbol = name;
  for (auto& c : symbol)
    if (c == '.' || c == '/') c = '_';
  return symbol;
}

// The object this code is linked into (a plug-in loaded with local symbols included),
// then the running program with everything it loaded globally.
std::vector<void*> lookup_handles() {
  std::vector<void*> handles;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&find_embedded_symbol_source), &info) != 0 && info.dli_fname) {
    if (void* own = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)) handles.push_back(own);
  }
  if (void* self = dlopen(nullptr, RTLD_NOW)) handles.push_back(self);
  return handles;
}

struct EmbeddedText {
  std::mutex mutex;
  bool known = false;  // handed over, or looked up once
  std::string text;
  std::uint64_t hash = 0;
};

// Function-local, so a static initialiser of another object may hand the text over.
EmbeddedText& embedded_text() {
  static EmbeddedText embedded;
  return embedded;
}

}  // namespace

void set_embedded_program_source(std::string_view text) {
  auto& embedded = embedded_text();
  const std::lock_guard lock(embedded.mutex);
  embedded.text.assign(text);
  embedded.hash = fnv1a64(embedded.text);
  embedded.known = true;
}

std::uint64_t embedded_program_source(std::string& out) {
  auto& embedded = embedded_text();
  const std::lock_guard lock(embedded.mutex);
  // A failed lookup also sets known: the text stays empty and the search is not repeated, until
  // set_embedded_program_source supplies one.
  if (!embedded.known) {
    std::uint32_t length = 0;
    int status = 0;
    if (const char* text = find_embedded_symbol_source(kEmbeddedProgramName, length, status))
      embedded.text.assign(text, length);
    embedded.hash = fnv1a64(embedded.text);
    embedded.known = true;
  }
  out = embedded.text;
  return embedded.hash;
}

// On null, status tells why: 0 when no object could be opened, 1 when the name is too long or its
// text is missing, 2 when the text has no length symbol. On success status stays 1, so test the
// returned pointer and not the status.
const char* find_embedded_symbol_source(const std::string& name, std::uint32_t& length, int& status) {
  length = 0;
  if (name.size() > kMaxSymbolName) {
    status = 1;
    return nullptr;
  }
  const std::string text_symbol = symbol_of(name);
  const std::string length_symbol = symbol_of(name + "_len");
  const auto handles = lookup_handles();
  if (handles.empty()) {
    status = 0;
    return nullptr;
  }
  status = 1;
  const char* found = nullptr;
  for (void* handle : handles) {
    const auto* text = static_cast<const char*>(dlsym(handle, text_symbol.c_str()));
    if (!text) continue;
    const auto* size = static_cast<const std::uint32_t*>(dlsym(handle, length_symbol.c_str()));
    if (!size) {
      status = 2;
      break;
    }
    length = *size;
    found = text;
    break;
  }
  // Only the references taken by lookup_handles are given back; the object holding this code stays
  // loaded, and so the text found in it stays readable.
  for (void* handle : handles) dlclose(handle);
  return found;
}

std::string load_embedded_symbol_source(const std::string& name) {
  std::uint32_t length = 0;
  int status = 0;
  const char* text = find_embedded_symbol_source(name, length, status);
  if (!text) {
    const char* reason = status == 0   ? "embedding source is corrupted"
                         : status == 1 ? "kernel source is not found"
                                       : "kernel source size is wrong";
    throw std::runtime_error("could not find embedded opencl code for '" + name + "' error: " + reason);
  }
  return std::string(text, length);
}

}  // namespace lumidrex::opencl
