#pragma once
// Settings of a deployment for the profile-server client, kept per user in
// $XDG_CONFIG_HOME/lumidrex/profile-server.json (else ~/.config/lumidrex/), mode 0600:
//   {"api_url": "https://...", "client_name": "...", "client_key_protected": "<Base64>"}
// The client key is a secret: it is stored only in the form of protect_secret. A clear
// "client_key" (as an installer may write it) is read and at once replaced by the protected
// form.

#include <filesystem>
#include <string>

#include "lumidrex/core/Error.h"

namespace lumidrex::network {

struct DeploymentSettings {
  std::string api_url;     // absolute HTTPS address of the JSON-RPC endpoint
  std::string client_key;  // Base58 check text of the client's 64-byte private key
  std::string client_name;
};

std::filesystem::path deployment_settings_path();

// 602 when the file is missing, 604 when it does not decode, the key cannot be unprotected,
// or api_url is not an HTTPS address.
expected<DeploymentSettings> read_deployment_settings();
// Writes the file (mode 0600, folder 0700) with the key protected. 604 for a non-HTTPS api_url.
Error write_deployment_settings(const DeploymentSettings& settings);

// True for an address whose scheme is https (in any case).
bool is_https_address(const std::string& url);

}  // namespace lumidrex::network
