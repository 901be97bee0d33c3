#pragma once
// Channel-by-channel separable convolution: split, row pass, column pass, merge.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumidrex/gpu/ChannelsHolder.h"
#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

namespace impl {
struct UnaryKernelImpl;
}

// Thrown by a weight function whose user data holds another type than it expects.
struct BadUserData : std::bad_any_cast {
  const char* what() const noexcept override { return "Bad any_cast"; }
};

// The user data of a weight function as T; another type throws BadUserData.
template <class T>
const T& user_data_cast(const std::any& user_data) {
  if (const T* value = std::any_cast<T>(&user_data)) return *value;
  throw BadUserData{};
}

class UnaryKernel : public PassKernel {
 public:
  // Fills the vector with channel's weights (index 0 the most negative offset) and returns the
  // channel's resolution scale along the pass (1 full, 0.5 half, ...). No weights: no pass.
  using WeightsFunction = std::function<float(int channel, std::vector<float>& weights,
                                              const std::optional<std::any>& user_data)>;

  struct Options {
    WeightsFunction row_weights;
    WeightsFunction column_weights;
    std::optional<std::any> user_data;
    float gain = 1.0f;                   // multiplied into every weight
    int edge_mode = QVRT_ADDRESS_CLAMP;  // a QVRT_EdgeMode
  };

  // Computes the weights at once; a weight function may throw (BadUserData, a
  // std::bad_any_cast, for user data of another type).
  UnaryKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, const Options& options,
              const ChannelsTransform& transform, bool wait_until_completed, const std::string& library_path = {});
  ~UnaryKernel() override;

  using Kernel::process;
  // Without a source or destination nothing happens.
  void process() override;

  virtual void set_options(const Options& options);
  virtual const Options& get_options() const;
  virtual Options& get_options();
  virtual void set_user_data(const std::optional<std::any>& user_data);

  // Takes effect at the next process(); the weights stay as they are.
  void set_transform(const ChannelsTransform& transform);

  // Weight count of a channel's row or column pass after the last update (0: no pass).
  int get_weight_count(int channel, bool row) const;
  ChannelsDesc::Scale get_scale(int channel) const;

 private:
  std::shared_ptr<impl::UnaryKernelImpl> impl_;
};

}  // namespace lumidrex
