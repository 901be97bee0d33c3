#pragma once
// A function from a source texture to a destination texture, and the plain pass kernel.

#include <functional>
#include <memory>
#include <string>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/TextureHolder.h"

namespace lumidrex {

namespace impl {
struct Kernel;
}

class Kernel : public Function {
 public:
  Kernel(const void* command_queue, const std::string& kernel_name, const std::shared_ptr<TextureHolder>& source,
         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
         const std::string& library_path = {});
  ~Kernel() override;

  // Extra arguments from index 2 on, without subclassing; its returned size is ignored.
  std::function<CommandEncoder::Size(CommandEncoder&)> encode_handler;

  // set_source, set_destination, then process(), each as a virtual call.
  virtual void process(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination);
  // One launch: source at 0, destination next, then setup; over the destination's size,
  // else the source's, else get_encoder_size().
  virtual void process();
  virtual void setup(CommandEncoder& encoder);
  virtual const std::shared_ptr<TextureHolder>& get_source() const;
  virtual const std::shared_ptr<TextureHolder>& get_destination() const;
  virtual void set_source(const std::shared_ptr<TextureHolder>& source);
  virtual void set_destination(const std::shared_ptr<TextureHolder>& destination);
  virtual const std::shared_ptr<TextureHolder>& get_mask() const;
  // Launch size of a kernel without textures; the base throws.
  virtual CommandEncoder::Size get_encoder_size() const;

  void set_mask(const std::shared_ptr<TextureHolder>& mask);

 private:
  std::shared_ptr<impl::Kernel> kernel_;
};

// Copies the source into the destination, resampling bilinearly when the sizes differ.
class PassKernel : public Kernel {
 public:
  PassKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
             const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
             const std::string& library_path = {});
};

}  // namespace lumidrex
