/*
 * Runs a Python HTTPS server as a child process for the life of the object and exchanges files
 * with it in one temporary folder. The constructor writes the configuration and the certificate,
 * starts the script and waits for its port file. After that set_config replaces the configuration,
 * and the request methods read the server's log afresh on each call. The destructor stops the
 * child before it deletes the folder.
 */
#include "lumidrex/testing/ProfileServer.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lumidrex/testing/Support.h"
#include "lumidrex/testing/Wait.h"

namespace lumidrex::test {

ProfileServer::ProfileServer(const nlohmann::json& config) : dir_(make_temp_dir("profile-server")) {
  std::filesystem::create_directories(files_dir());
  set_config(config);
  int code = -1;
  run_capture({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-keyout", (dir_ / "key.pem").string(), "-out", ca_file(), "-days", "2", "-subj", "/CN=localhost",
               "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
              {}, &code);
  if (code != 0) throw std::runtime_error("openssl could not make the test certificate");
  pid_ = spawn({python(), LUMIDREX_PROFILE_SERVER_SCRIPT, dir_.string()});
  if (pid_ < 0) throw std::runtime_error("the profile server could not be started");
  // The server writes its port once it listens; a busy machine may take seconds to start Python.
  wait_until([&] {
    std::ifstream in(dir_ / "port");
    if (in >> port_) return true;
    // A file that cannot be opened leaves port_ as it was, so clear it: the check after the wait
    // takes 0 as not started.
    port_ = 0;
    siginfo_t info{};
    // Ends the wait early once the child has exited. WNOWAIT leaves it to be collected later;
    // WNOHANG also returns 0 for a running child, hence the si_pid test.
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  });
  if (port_ == 0) {
    wait_exit_within(pid_, std::chrono::seconds(0));
    throw std::runtime_error("the profile server did not start");
  }
}

ProfileServer::~ProfileServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    wait_exit_within(pid_, std::chrono::seconds(10));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ProfileServer::url(const std::string& path, bool localhost) const {
  return std::string("https://") + (localhost ? "localhost" : "127.0.0.1") + ":" + std::to_string(port_) + path;
}

void ProfileServer::set_config(const nlohmann::json& config) {
  const auto temp = dir_ / "config.json.tmp";
  // The unnamed stream closes at the end of this statement, so the rename puts a closed file in
  // place in one step.
  std::ofstream(temp) << config.dump();
  std::filesystem::rename(temp, dir_ / "config.json");
}

std::vector<nlohmann::json> ProfileServer::requests() const {
  std::vector<nlohmann::json> records;
  std::ifstream in(dir_ / "requests.jsonl");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) records.push_back(nlohmann::json::parse(line));
  }
  return records;
}

std::vector<nlohmann::json> ProfileServer::rpc_requests(const std::string& method) const {
  std::vector<nlohmann::json> records;
  for (auto& r : requests()) {
    if (r["kind"] == "rpc" && (method.empty() || r["method"] == method)) records.push_back(std::move(r));
  }
  return records;
}

}  // namespace lumidrex::test
