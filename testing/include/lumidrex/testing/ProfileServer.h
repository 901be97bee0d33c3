#pragma once
// A loopback HTTPS profile server for tests (testing/profile_server/profile_server.py, which
// documents routes, replies and records). Each object makes a fresh folder with a self-signed
// certificate for 127.0.0.1 and localhost, starts the server on an ephemeral port, and stops it
// when destroyed. Trust the certificate with ca_file().

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumidrex::test {

class ProfileServer {
 public:
  // Throws std::runtime_error when the certificate or the server cannot be made.
  explicit ProfileServer(const nlohmann::json& config = nlohmann::json::object());
  ~ProfileServer();
  ProfileServer(const ProfileServer&) = delete;
  ProfileServer& operator=(const ProfileServer&) = delete;

  // "https://127.0.0.1:<port>" + path (or "https://localhost:<port>" + path).
  std::string url(const std::string& path = "/v1/api", bool localhost = false) const;
  int port() const { return port_; }
  // The certificate, to be trusted as the only root.
  std::string ca_file() const { return (dir_ / "cert.pem").string(); }
  // Files served under /files/, /slow/ and /truncated/.
  std::filesystem::path files_dir() const { return dir_ / "files"; }

  // Replaces config.json; the server reads it at every request.
  void set_config(const nlohmann::json& config);
  // Every request recorded so far, in arrival order.
  std::vector<nlohmann::json> requests() const;
  // Only the JSON-RPC requests, or only those of one method.
  std::vector<nlohmann::json> rpc_requests(const std::string& method = {}) const;

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace lumidrex::test
