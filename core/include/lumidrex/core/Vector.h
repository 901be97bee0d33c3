/*
 * Adds named component access to fixed-size Armadillo float columns, so the same value works in
 * matrix expressions and through x, y, z or w. The elements live only in the Armadillo base; an
 * accessor holds no value, just callables that capture the owning vector's address and an index.
 * Construction therefore fills the elements first and binds the accessors afterwards, while
 * assignment copies elements and leaves the bindings alone.
 */
#pragma once
// Small float vectors: Armadillo fixed columns with named component accessors.

#include <armadillo>
#include <cstddef>
#include <functional>
#include <initializer_list>

namespace lumidrex::math {

// Three callables bound to one element of the vector that owns the accessor.
struct component_accessor {
  // A copied accessor still targets the vector it was bound to, so it must not be used after that
  // vector is gone.
  std::function<void(const float&)> set;
  std::function<float()> get;
  // The reference points into the vector's own storage, so a write through it shows up in get and
  // in indexed reads.
  std::function<float&()> ref;
};

namespace impl {

template <std::size_t N>
class fixed_vector : public arma::Col<float>::fixed<N> {
  using base = typename arma::Col<float>::template fixed<N>;

 public:
  // The explicit zero fill makes every component of a default-built vector read 0.
  fixed_vector() : base(arma::fill::zeros) {}
  fixed_vector(std::initializer_list<float> values) : base(values) {}
  fixed_vector(const fixed_vector& other) : base(static_cast<const base&>(other)) {}
  // Moving copies the elements through a const reference, so the source keeps its values.
  fixed_vector(fixed_vector&& other) noexcept : base(static_cast<const base&>(other)) {}
  template <typename T1>
  fixed_vector(const arma::Base<float, T1>& expression) : base(expression) {}  // NOLINT: implicit by design

  fixed_vector& operator=(const fixed_vector& other) {
    base::operator=(static_cast<const base&>(other));
    return *this;
  }
  fixed_vector& operator=(fixed_vector&& other) noexcept {
    base::operator=(static_cast<const base&>(other));
    return *this;
  }
  // Takes an Armadillo expression and has the base evaluate it into the existing elements.
  template <typename T1>
  fixed_vector& operator=(const arma::Base<float, T1>& expression) {
    base::operator=(expression);
    return *this;
  }

 protected:
  // Binds an accessor to element index of this object.
  void bind(component_accessor& accessor, std::size_t index) {
    // For a float3 holding {1, 2, 3}, y has index 1: get gives 2, and set(5) leaves {1, 5, 3}.
    accessor.set = [this, index](const float& v) { (*this)(index) = v; };
    accessor.get = [this, index]() -> float { return (*this)(index); };
    accessor.ref = [this, index]() -> float& { return (*this)(index); };
  }
};

}  // namespace impl

// Each class rebinds its accessors in every constructor, so a copy's accessors act on the copy.
#define LUMIDREX_MATH_VECTOR_CTORS(Name)                                         \
  Name() : fixed_vector() { bind_all(); }                                        \
  Name(std::initializer_list<float> values) : fixed_vector(values) { bind_all(); } \
  Name(const Name& other) : fixed_vector(other) { bind_all(); }                  \
  Name(Name&& other) noexcept : fixed_vector(other) { bind_all(); }              \
  template <typename T1>                                                         \
  Name(const arma::Base<float, T1>& expression) : fixed_vector(expression) {     \
    bind_all();                                                                  \
  }                                                                              \
  Name& operator=(const Name& other) {                                           \
    fixed_vector::operator=(other);                                              \
    return *this;                                                                \
  }                                                                              \
  Name& operator=(Name&& other) noexcept {                                       \
    fixed_vector::operator=(other);                                              \
    return *this;                                                                \
  }                                                                              \
  template <typename T1>                                                         \
  Name& operator=(const arma::Base<float, T1>& expression) {                     \
    fixed_vector::operator=(expression);                                         \
    return *this;                                                                \
  }

class float2 : public impl::fixed_vector<2> {
 public:
  // The macro calls bind_all in the constructor bodies, when the accessor members already exist;
  // each class using it must supply that function.
  LUMIDREX_MATH_VECTOR_CTORS(float2)
  component_accessor x, y;

 private:
  void bind_all() {
    bind(x, 0);
    bind(y, 1);
  }
};

class float3 : public impl::fixed_vector<3> {
 public:
  LUMIDREX_MATH_VECTOR_CTORS(float3)
  component_accessor x, y, z;

 private:
  void bind_all() {
    bind(x, 0);
    bind(y, 1);
    bind(z, 2);
  }
};

class float4 : public impl::fixed_vector<4> {
 public:
  LUMIDREX_MATH_VECTOR_CTORS(float4)
  component_accessor x, y, z, w;

 private:
  // Each index must stay below the class's element count, here 0 to 3, and a new component needs
  // its own bind line, since an unbound accessor throws std::bad_function_call when called.
  void bind_all() {
    bind(x, 0);
    bind(y, 1);
    bind(z, 2);
    bind(w, 3);
  }
};

#undef LUMIDREX_MATH_VECTOR_CTORS

}  // namespace lumidrex::math
