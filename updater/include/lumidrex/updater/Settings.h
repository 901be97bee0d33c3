#pragma once
// Settings of a deployment for the profile-server client, kept per user in
// $XDG_CONFIG_HOME/lumidrex/profile-server.json (else ~/.config/lumidrex/), mode 0600:
//   {"api_url": "https://...", "client_name": "...", "client_key_protected": "<Base64>",
//    "open_site_url": "https://..."}
// The client key is a secret: it is stored only in the form of protect_secret. A clear
// "client_key" (as an installer may write it) is read and at once replaced by the protected
// form.

#include <filesystem>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::network {

// The maker's web site, opened by StockSync's open-site button when the settings name none.
inline constexpr const char* kDefaultOpenSiteUrl = "https://www.lumidrex.com/";

struct DeploymentSettings {
  std::string api_url;     // absolute HTTPS address of the JSON-RPC endpoint
  std::string client_key;  // Base58 check text of the client's 64-byte private key
  std::string client_name;
  std::string open_site_url = kDefaultOpenSiteUrl;  // HTTPS address of the maker's web site
};

std::filesystem::path deployment_settings_path();

// 602 when the file is missing, 604 when it does not decode, the key cannot be unprotected,
// or api_url is not an HTTPS address. An open_site_url that is not HTTPS is ignored.
expected<DeploymentSettings> read_deployment_settings();
// Writes the file (mode 0600, folder 0700) with the key protected. 604 for a non-HTTPS api_url
// or open_site_url.
Error write_deployment_settings(const DeploymentSettings& settings);
// The open_site_url of the settings file alone (the rest of the file is not needed); the default
// when there is no readable file or it names no HTTPS address.
std::string read_open_site_url();

// True for an address whose scheme is https (in any case).
bool is_https_address(const std::string& url);

}  // namespace lumidrex::network
