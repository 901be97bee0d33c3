/*
 * Exercises protect_secret and unprotect_secret as a pair, together with the key file they share
 * under the test's root. The first call that needs the key creates it, so tests that inspect or
 * alter the key file protect something beforehand. They then change the form, the context, the key
 * or its folder and look at the error number. 604 stands for a form or key that does not fit, 605
 * for a key or folder that belongs to another user or cannot be made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Secret.h"

namespace lumidrex {
namespace {

using SecretTest = test::ContainerTest;

TEST_F(SecretTest, RoundTripUnderAPrivateKeyFile) {
  // The explicit length 8 keeps the embedded NUL; built from the bare literal, the string would
  // end after "bin".
  const std::string values[] = {"", "token", std::string("bin\0ary\xff", 8), std::string(5000, 'x')};
  for (const auto& clear : values) {
    const auto form = protect_secret(clear, "ctx");
    ASSERT_TRUE(form) << form.error().message();
    EXPECT_EQ(form->size(), clear.size() + 29);  // version, nonce, tag
    // find("") returns 0 for any string, so the empty value would fail this check without any
    // leak.
    if (!clear.empty()) {
      EXPECT_EQ(form->find(clear), std::string::npos);
    }
    const auto back = unprotect_secret(*form, "ctx");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, clear);
  }
  // A fresh nonce each time.
  EXPECT_NE(protect_secret("same").value(), protect_secret("same").value());

  const auto key = secret_key_path();
  EXPECT_EQ(key, root / "config" / "lumidrex" / "secret.key");
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat(key.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SecretTest, DamagedWrongContextOrWrongKeyIsRefused) {
  const auto form = protect_secret("token", "a").value();
  EXPECT_EQ(unprotect_secret(form, "b").error().value(), 604);
  EXPECT_EQ(unprotect_secret(form).error().value(), 604);
  // Flips one bit in each byte in turn, 5 + 29 = 34 rounds for "token", so no part of the form may
  // go unchecked.
  for (std::size_t i = 0; i < form.size(); ++i) {
    auto damaged = form;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_EQ(unprotect_secret(damaged, "a").error().value(), 604) << i;
  }
  EXPECT_EQ(unprotect_secret("token", "a").error().value(), 604);
  // 28 bytes is one less than the fixed overhead of 29, too short even for an empty value.
  EXPECT_EQ(unprotect_secret(form.substr(0, 28), "a").error().value(), 604);

  std::filesystem::remove(secret_key_path());
  EXPECT_EQ(unprotect_secret(form, "a").error().value(), 604);  // a new key was made

  // A key file of the wrong size is reported, not replaced.
  ASSERT_FALSE(write_file_atomically(secret_key_path(), "short", 0600));
  // A silent replacement would lose the old key, and with it every form made under it, as the
  // removed key above shows.
  const auto e = protect_secret("x");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().value(), 604);
  EXPECT_EQ(read_file(secret_key_path()).value(), "short");
}

TEST_F(SecretTest, LooseKeyAndFolderAreTightenedAForeignKeyIsRefused) {
  const auto key = secret_key_path();
  const auto form = protect_secret("token").value();
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(key.parent_path().c_str(), 0755), 0);
  EXPECT_EQ(unprotect_secret(form).value(), "token");
  struct stat st {};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(key.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0);
  EXPECT_EQ(unprotect_secret(form).error().value(), 605);
  EXPECT_EQ(protect_secret("x").error().value(), 605);
  // The key goes back to root first, so the next 605 can come only from the folder's owner.
  ASSERT_EQ(::chown(key.c_str(), 0, 0), 0);
  ASSERT_EQ(::chown(key.parent_path().c_str(), 65534, 65534), 0);
  EXPECT_EQ(unprotect_secret(form).error().value(), 605);
}

TEST_F(SecretTest, ConcurrentFirstUseAgreesOnOneKey) {
  constexpr int kThreads = 8;
  std::vector<std::string> forms(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes its own element, so forms needs no lock; i is copied because the loop
    // goes on changing it.
    threads.emplace_back([&, i] { forms[i] = protect_secret("v" + std::to_string(i)).value_or(""); });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(unprotect_secret(forms[i]).value_or("?"), "v" + std::to_string(i));
  // Only the key file is left; no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(secret_key_path().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SecretTest, UnwritableConfigFolderGives605) {
  // A plain file takes the folder's name, which stops root too, whereas permission bits would not.
  std::filesystem::create_directories(root / "config");
  { std::ofstream(root / "config" / "lumidrex") << "file in the way"; }
  const auto form = protect_secret("x");
  ASSERT_FALSE(form);
  EXPECT_EQ(form.error().value(), 605);
}

}  // namespace
}  // namespace lumidrex
