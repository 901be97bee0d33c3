#pragma once
// The shape every film kernel shares: a Kernel built on a command queue with a State, which
// takes each new look through set_state and passes its own arguments from index 2 in setup.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex {

class FilmKernel : public Kernel {
 public:
  using Kernel::Kernel;

  // Takes the settings of a new look; the next process() uses them. No GPU work unless the
  // kernel's settings select a cached resource.
  virtual void set_state(const State& state) = 0;
};

// A film kernel that keeps a copy of the whole State, as most do.
class StateKernel : public FilmKernel {
 public:
  StateKernel(const void* command_queue, const std::string& kernel_name, const State& state,
              const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
              bool wait_until_completed, const std::string& library_path = {});

  // Copy-assigns the kept State.
  void set_state(const State& state) override;
  const State& get_state() const { return state_; }

 protected:
  State state_;
};

// A film kernel that keeps one record of the State (the member pointer names which).
template <class Record, Record State::*member>
class RecordKernel : public FilmKernel {
 public:
  RecordKernel(const void* command_queue, const std::string& kernel_name, const State& state,
               const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
               bool wait_until_completed, const std::string& library_path = {})
      : FilmKernel(command_queue, kernel_name, source, destination, wait_until_completed, library_path),
        record_(state.*member) {}

  // Copy-assigns the kept record.
  void set_state(const State& state) override { record_ = state.*member; }
  const Record& get_record() const { return record_; }

 protected:
  Record record_;
};

}  // namespace lumidrex
