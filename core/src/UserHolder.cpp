/*
 * Public face of a user container: it validates the container id, remembers the mode and passes
 * the other work to an impl::UserHolder held by shared pointer. The id becomes a folder name, so
 * it is checked before the implementation object, which creates that folder, is built.
 */
#include "lumidrex/core/UserHolder.h"

#include <algorithm>
#include <stdexcept>

#include "UserHolderImpl.h"

namespace lumidrex::platform {

// Refuses ".." anywhere, so "a..b" fails as well, while ".a" passes.
Error check_container_id(std::string_view id) {
  const bool control = std::any_of(id.begin(), id.end(), [](char c) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and count as
    // control characters, which would refuse UTF-8 names.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  const bool refused = id.empty() || id == "." || control || id.find_first_of("/\\") != std::string_view::npos ||
                       id.find("..") != std::string_view::npos;
  if (refused) {
    return Error(ErrorCode::no_access,
                 format_error("container id is refused: it must be a folder name without \"/\", \"\\\", \"..\" "
                              "or control characters"));
  }
  return ok();
}

namespace {
// Lets the initialiser list below validate the id in passing: a constructor can't return an Error,
// so this throws.
const std::string& checked(const std::string& container_id) {
  if (auto e = check_container_id(container_id)) throw std::invalid_argument(e.message());
  return container_id;
}
}  // namespace

UserHolder::UserHolder(const std::string& container_id, int mode) : UserHolder(container_id, std::string(), mode) {}

UserHolder::UserHolder(const std::string& container_id, const std::string& tag, int mode)
    : mode_(mode),
      impl_(std::make_shared<impl::UserHolder>(checked(container_id), tag, (mode & preferences_read_only) != 0)) {}

UserHolder::~UserHolder() = default;

// The getters that return references point into the impl_ object, so the references are valid only
// while that object lives.
const std::string& UserHolder::get_container_id() const { return impl_->get_container_id(); }
const std::string& UserHolder::get_user_name() const { return impl_->get_user_name(); }
const std::string& UserHolder::get_user_display_name() const { return impl_->get_user_display_name(); }
const std::string& UserHolder::get_container_dir() const { return impl_->get_container_dir(); }
const std::string& UserHolder::get_preferences_path() const { return impl_->get_preferences_path(); }
expected<json> UserHolder::get_preference(const std::string& key) const { return impl_->get_preference(key); }
std::string UserHolder::get_computer_name() const { return impl_->get_computer_name(); }
std::string UserHolder::get_os_version() const { return impl_->get_os_version(); }

Error UserHolder::set_preference(const json& value, const std::string& key) {
  // Refused here, before the implementation is called; it was also given the same flag at
  // construction.
  if (mode_ & preferences_read_only) return Error(ErrorCode::invalid_data, "Preference db is read only");
  return impl_->set_preference(value, key);
}

Error UserHolder::check_preferences() const { return impl_->check_preferences(); }

}  // namespace lumidrex::platform
