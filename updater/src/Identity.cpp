/*
 * Gives a user container its key pair, derived from a random phrase kept in protected form in the
 * container's identity file. The first request creates the file and later ones read it back, so
 * the pair itself is never written here. Processes that start together settle on one phrase,
 * because creation is exclusive and the loser reads the winner's file.
 */
#include "lumidrex/updater/Identity.h"

#include <filesystem>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Secret.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace lumidrex::platform {
namespace {

// Passed both when protecting and when unprotecting the phrase, so the two calls have to agree on
// it.
constexpr const char* kContext = "lumidrex identity phrase";
constexpr std::size_t kPhraseSize = 32;

// Clears a phrase when it goes out of scope.
struct Phrase {
  std::string bytes;
  ~Phrase() { ed25519::wipe(bytes.data(), bytes.size()); }
};

// Reads the phrase, or makes it when the file is absent. A process that loses the race on attempt
// 1 normally reads the file on attempt 2; the limit of three ends the loop if the file keeps
// vanishing between the steps. A file that exists but cannot be read or unprotected is an error
// and is not replaced, since a new phrase would mean a new identity.
Error load_phrase(const std::filesystem::path& path, std::string& phrase) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      const auto form = read_file(path);
      if (!form) return form.error();
      auto clear = unprotect_secret(*form, kContext);
      if (!clear) return clear.error();
      phrase = std::move(*clear);
      return ok();
    }
    // Declared inside the loop so that a phrase that lost the race is wiped before the next
    // attempt.
    Phrase fresh;
    fresh.bytes.assign(kPhraseSize, '\0');
    if (!random_bytes(fresh.bytes.data(), kPhraseSize)) {
      return Error(ErrorCode::failure, format_error("identity phrase could not be made: the random source failed"));
    }
    const auto form = protect_secret(fresh.bytes, kContext);
    if (!form) return form.error();
    const auto created = create_file_exclusively(path, *form, 0600);
    if (!created) return created.error();
    // The phrase is handed out only once its file exists; otherwise the caller could use an
    // identity that the next run would not find.
    if (*created) {
      phrase = fresh.bytes;
      return ok();
    }
    // Another process made the phrase first: read that one.
  }
  return Error(ErrorCode::no_access, format_error("identity of %s could not be read", path.c_str()));
}

}  // namespace

expected<UserIdentity> get_identity(const UserHolder& user) {
  const auto path = std::filesystem::path(user.get_container_dir()) / "identity";
  // Wiped on every way out of this function, error returns included.
  Phrase phrase;
  if (auto e = load_phrase(path, phrase.bytes)) return unexpected(e);
  const auto pair = ed25519::keys::Pair::from_secret_phrase(phrase.bytes);
  if (!pair) return unexpected(Error(ErrorCode::invalid_data, format_error("identity phrase of %s is empty", path.c_str())));
  UserIdentity identity{pair->public_key.encode(), pair->private_key.encode()};
  log_info("User container initialized: cuid: %s", identity.cuid.c_str());
  return identity;
}

}  // namespace lumidrex::platform
