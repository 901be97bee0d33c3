#pragma once
// Something that holds a texture made from outside data.

#include <memory>

#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

class TextureIO {
 public:
  virtual const std::shared_ptr<TextureHolder>& get_texture() const = 0;
  virtual std::shared_ptr<TextureHolder>& get_texture() = 0;

 protected:
  // Objects are destroyed through their own class, never through this interface.
  ~TextureIO() = default;
};

}  // namespace lumidrex
