/*
 * Gives each test a fresh folder, points the container and configuration variables at it, and
 * opens a user there. The add_ helpers store a record in one of that user's databases and, unless
 * told otherwise, write the LUT file it names. Teardown releases the user first, then restores the
 * variables, then deletes the folder.
 */
#pragma once
// A user container in a temporary folder with real profile databases.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "lumidrex/catalogue/ProfileStorages.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/core/User.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

class ContainerTest : public ::testing::Test {
 protected:
  // The order matters: the variables and the storage makers have to be in place before open_user
  // creates the container.
  void SetUp() override {
    root = make_temp_dir("statefile");
    // No value means the variable is unset for the test, so a setting inherited from outside can't
    // affect it.
    test_mode_env_.emplace("LUMIDREX_TEST_MODE_PROFILES", std::nullopt);
    local_env_.emplace("LUMIDREX_USER_LOCAL", (root / "local").string());
    config_env_.emplace("XDG_CONFIG_HOME", (root / "config").string());
    platform::install_profile_storages();
    user = open_user("statefile-test");
  }
  void TearDown() override {
    // Drops the fixture's reference before the folder with its databases is removed.
    user.reset();
    test_mode_env_.reset();
    local_env_.reset();
    config_env_.reset();
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A failed creation marks the test as failed and returns null. The variables set in SetUp apply
  // to further containers too, so they also end up under root.
  static std::shared_ptr<platform::User> open_user(const std::string& id) {
    auto made = platform::User::create(id, 0);
    EXPECT_TRUE(made.has_value());
    return made ? *made : nullptr;
  }

  static void write_file(const std::string& path, const std::string& text = "lut") {
    // An ofstream doesn't create missing folders, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A published film or print record whose LUT file lies where the container puts it.
  static common::profile::ProfileInfo lut_record(const std::string& id, const std::string& caption,
                                                 const std::string& local_path) {
    common::profile::ProfileInfo p;
    p.id = id;
    p.caption = caption;
    p.revision = 1;
    p.is_published = true;
    p.url = "https://profiles.example/" + id;
    p.author = "author";
    p.maintainer = "maintainer";
    p.datetime = 1700000000;
    // Matches the three bytes of "lut", the default text of write_file.
    p.file_size = 3;
    p.expand_mode = 0;  // nothing to read from the file when the storage reopens
    p.local_path = local_path;
    return p;
  }

  // Stores a print profile in the container's print database; with_file writes its LUT file.
  common::profile::ProfileInfo add_print(const platform::User& u, const std::string& id, const std::string& caption,
                                         bool with_file = true) {
    // The record's local_path is relative to the container and starts with a slash, so the full
    // path below is a plain concatenation.
    auto p = lut_record(id, caption, u.get_print_lut_file(id, true));
    // update_profile returns an error value, hence false on success. Without with_file the record
    // is stored all the same, but this helper writes no file for it.
    EXPECT_FALSE(u.get_print_storage()->update_profile(p, false));
    if (with_file) write_file(u.get_container_dir() + p.local_path);
    return p;
  }

  // caption defaults to "Film <id>" (and "Camera <id>" below).
  common::profile::ProfileInfo add_film(const platform::User& u, const std::string& id, bool with_file = true,
                                        const std::string& caption = {}) {
    auto p = lut_record(id, caption.empty() ? "Film " + id : caption, u.get_film_lut_file(id, true));
    EXPECT_FALSE(u.get_film_storage()->update_profile(p, false));
    if (with_file) write_file(u.get_container_dir() + p.local_path);
    return p;
  }

  camera::ProfileInfo add_camera(const platform::User& u, const std::string& id, bool with_file = true,
                                 const std::string& caption = {}) {
    camera::ProfileInfo p;
    p.id = id;
    p.caption = caption.empty() ? "Camera " + id : caption;
    p.vendor_id = "vendor";
    p.model_id = "model";
    // The format is derived from the id, so cameras with different ids differ even though vendor
    // and model are the same.
    p.format_id = "format-" + id;
    p.revision = 1;
    p.is_published = true;
    p.local_path = u.get_camera_lut_file(id, true);
    EXPECT_FALSE(u.get_camera_storage()->update_profile(p));
    if (with_file) write_file(u.get_container_dir() + p.local_path);
    return p;
  }

  std::filesystem::path root;
  std::shared_ptr<platform::User> user;

 private:
  // Optional, so that SetUp can create them and TearDown can end them at a chosen point; each
  // restores the old value when reset.
  std::optional<ScopedEnv> test_mode_env_, local_env_, config_env_;
};

}  // namespace lumidrex::test
