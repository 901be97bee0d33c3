/*
 * Stores and loads the profile server's settings as a JSON file, with the client key in protected
 * form. Reading also accepts a file with a clear key and at once rewrites it protected. The server
 * address is strict and a bad one fails the read, while a bad web site address falls back to a
 * default.
 */
#include "lumidrex/updater/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

#include <nlohmann/json.hpp>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"
#include "lumidrex/core/Secret.h"
#include "lumidrex/core/Text.h"

namespace lumidrex::network {
namespace {

// Writing and reading must pass the same text, as it goes into both the protecting and the
// unprotecting call.
constexpr const char* kKeyContext = "lumidrex client key";

Error refused_address() {
  return Error(ErrorCode::invalid_data, format_error("the profile server's address must be an https address"));
}

// The file's HTTPS open_site_url; the default for anything else, so that it never stops an update.
std::string open_site_url_of(const nlohmann::json& file) {
  if (!file.is_object()) return kDefaultOpenSiteUrl;
  const auto found = file.find("open_site_url");
  if (found == file.end() || !found->is_string() || !is_https_address(found->get<std::string>())) {
    return kDefaultOpenSiteUrl;
  }
  return found->get<std::string>();
}

}  // namespace

std::filesystem::path deployment_settings_path() { return config_dir() / "lumidrex" / "profile-server.json"; }

bool is_https_address(const std::string& url) { return url.size() > 8 && ::strncasecmp(url.c_str(), "https://", 8) == 0; }

// Both addresses are checked and the key is protected before anything on disk is touched, so a
// refusal leaves an existing file as it was. The file is built from these four fields alone; other
// members of an older file are lost.
Error write_deployment_settings(const DeploymentSettings& settings) {
  if (!is_https_address(settings.api_url)) return refused_address();
  if (!is_https_address(settings.open_site_url)) {
    return Error(ErrorCode::invalid_data, format_error("the web site's address must be an https address"));
  }
  const auto form = protect_secret(settings.client_key, kKeyContext);
  if (!form) return form.error();
  const nlohmann::json file = {{"api_url", settings.api_url},
                               {"client_key_protected", base64_encode(*form, 1u << 20)},
                               {"client_name", settings.client_name},
                               {"open_site_url", settings.open_site_url}};
  const auto path = deployment_settings_path();
  if (auto e = make_directories(path.parent_path().parent_path().string())) return e;
  // The parent folders are made first, and the last one separately so that it starts with mode
  // 0700. A folder that already exists is accepted with the mode it has.
  if (::mkdir(path.parent_path().c_str(), 0700) != 0 && errno != EEXIST) {
    return Error(ErrorCode::no_access, format_error("folder %s could not be created: %s", path.parent_path().c_str(),
                                                    std::strerror(errno)));
  }
  return write_file_atomically(path, file.dump(2) + "\n", 0600);
}

// A file that is no JSON object, or has a field of the wrong type, throws inside the block and
// comes back as invalid_data with the path. With neither key member the settings are returned with
// an empty client_key.
expected<DeploymentSettings> read_deployment_settings() {
  const auto path = deployment_settings_path();
  const auto text = read_file(path);
  if (!text) return unexpected(text.error());
  DeploymentSettings settings;
  bool clear_key = false;
  try {
    const auto file = nlohmann::json::parse(*text);
    settings.api_url = file.value("api_url", std::string());
    settings.client_name = file.value("client_name", std::string());
    settings.open_site_url = open_site_url_of(file);
    // The protected key wins when both forms are there, and then no rewrite happens.
    if (file.contains("client_key_protected")) {
      const auto key = unprotect_secret(base64_decode(file.at("client_key_protected").get<std::string>()), kKeyContext);
      if (!key) return unexpected(key.error());
      settings.client_key = *key;
    } else if (file.contains("client_key")) {
      settings.client_key = file.at("client_key").get<std::string>();
      clear_key = true;
    }
  } catch (const std::exception& e) {
    return unexpected(Error(ErrorCode::invalid_data, format_error("%s: %s", path.c_str(), e.what())));
  }
  if (!is_https_address(settings.api_url)) return unexpected(refused_address());
  // Comes after the address check, since the writer would refuse a bad address too. If the rewrite
  // fails, the whole read fails, even though the settings were understood.
  if (clear_key) {
    if (auto e = write_deployment_settings(settings)) return unexpected(e);
  }
  return settings;
}

// Does not touch the key, so a key that cannot be unprotected does not matter here. Parsing
// without exceptions gives a discarded value for broken text, which is no object and so leads to
// the default.
std::string read_open_site_url() {
  const auto text = read_file(deployment_settings_path());
  return text ? open_site_url_of(nlohmann::json::parse(*text, nullptr, false)) : kDefaultOpenSiteUrl;
}

}  // namespace lumidrex::network
