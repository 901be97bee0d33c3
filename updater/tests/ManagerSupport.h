#pragma once
// Update managers on a fresh container, talking to the loopback server.

#include <stdlib.h>

#include <memory>
#include <string>

#include "ClientSupport.h"
#include "UpdateSupport.h"
#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/updater/ProfilesManager.h"

namespace lumidrex::test {

class ManagerTest : public ClientTest {
 protected:
  void SetUp() override {
    ::unsetenv(network::kTestModeVariable);
    ClientTest::SetUp();
    platform::install_profile_storages();
  }
  void TearDown() override {
    ::unsetenv(network::kTestModeVariable);
    ClientTest::TearDown();
  }

  template <class Manager>
  std::unique_ptr<Manager> make_manager(std::uint64_t timeout = 5) {
    auto m = std::make_unique<Manager>(server.url(), "container", client_key_text(), "Lumidrex Film Ofx", "", timeout);
    m->set_test_ca_file(server.ca_file());
    return m;
  }

  // The server lists these profiles (and camera references, when given) from now on.
  void serve(const std::string& method, const std::vector<nlohmann::json>& list,
             const nlohmann::json& references = nlohmann::json::object()) {
    server.set_config({{"results", {{method, nlohmann::json(list)}, {"get-camera-references", references}}},
                       {"slow_seconds", slow_seconds}});
  }

  // Starts the manager's download job and waits until it has completed.
  network::ProfilesManager::RecordPointer update(network::ProfilesManager& manager, EventLog& log) {
    auto record = manager.update(log.attacher());
    wait_for(record->completion());
    return record;
  }

  double slow_seconds = 1;  // of the /slow/ route
  std::filesystem::path container() const { return local / "lumidrex" / "container"; }

  // "id|revision|is_published|local_path" per row, by id, read with Python's sqlite3 and msgpack.
  std::vector<std::string> rows(const std::string& database) const {
    const auto out =
        run_capture({python(), LUMIDREX_TESTING_DIR "/scripts/profile_rows.py", (container() / database).string()});
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start)) {
      lines.push_back(out.substr(start, end - start));
    }
    return lines;
  }
};

}  // namespace lumidrex::test
