/*
 * Checks that a container keeps one identity, made on first use from a phrase stored protected in
 * its "identity" file. The phrase yields the key pair, and the encoded public key serves as the
 * cuid. Each test uses its own container names, so one test's stored phrase cannot affect another.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/core/Secret.h"
#include "lumidrex/core/UserHolder.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/updater/Identity.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace lumidrex::platform {
namespace {

using IdentityTest = test::ContainerTest;

// A log that does not exist yet reads as empty, so its size can be taken as a starting point.
std::string log_text() { return read_file(log_path()).value_or(""); }

TEST_F(IdentityTest, SameContainerSameIdentityKeptProtected) {
  const auto log_before = log_text().size();
  const UserHolder user("container-a", 0);
  const auto first = get_identity(user);
  ASSERT_TRUE(first) << first.error().message();
  const auto second = get_identity(UserHolder("container-a", 0));
  ASSERT_TRUE(second);
  EXPECT_EQ(first->cuid, second->cuid);
  EXPECT_EQ(first->private_key, second->private_key);
  const auto other = get_identity(UserHolder("container-b", 0));
  ASSERT_TRUE(other);
  EXPECT_NE(other->cuid, first->cuid);

  // cuid is the public key of the private key.
  const auto pair = ed25519::keys::Pair::from_private_key(first->private_key);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->public_key.encode(), first->cuid);

  // The phrase is kept in a private file, protected: its bytes are not the 32-byte phrase.
  const auto path = std::filesystem::path(user.get_container_dir()) / "identity";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto stored = read_file(path).value();
  const auto phrase = unprotect_secret(stored, "lumidrex identity phrase");
  ASSERT_TRUE(phrase);
  EXPECT_EQ(phrase->size(), 32u);
  EXPECT_EQ(stored.find(*phrase), std::string::npos);
  // Deriving the cuid again from the stored phrase shows that the file alone is enough to restore
  // the identity.
  EXPECT_EQ(ed25519::keys::Pair::from_secret_phrase(*phrase)->public_key.encode(), first->cuid);

  const auto log = log_text().substr(log_before);
  EXPECT_NE(log.find("User container initialized: cuid: " + first->cuid), std::string::npos);
  // The cuid may be logged, the private key may not.
  EXPECT_EQ(log.find(first->private_key), std::string::npos);
}

// Writing a fresh phrase over a damaged one would silently give the container another cuid, so the
// file must keep its content.
TEST_F(IdentityTest, DamagedPhraseIsReportedNotReplaced) {
  const UserHolder user("container-d", 0);
  const auto path = std::filesystem::path(user.get_container_dir()) / "identity";
  ASSERT_FALSE(write_file_atomically(path, "not a protected phrase", 0600));
  const auto identity = get_identity(user);
  ASSERT_FALSE(identity);
  EXPECT_EQ(identity.error().value(), 604);
  EXPECT_EQ(read_file(path).value(), "not a protected phrase");
}

TEST_F(IdentityTest, ConcurrentFirstUseAgreesOnOneIdentity) {
  constexpr int kThreads = 6;
  std::vector<std::string> cuids(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes only its own
    // element of a vector sized beforehand, so no lock is needed, and the results are read after
    // the joins.
    threads.emplace_back([&, i] {
      const auto identity = get_identity(UserHolder("container-c", 0));
      cuids[i] = identity ? identity->cuid : "failed";
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 1; i < kThreads; ++i) EXPECT_EQ(cuids[i], cuids[0]);
  // Six failures would also be equal to one another, so equality alone proves nothing.
  EXPECT_NE(cuids[0], "failed");
}

}  // namespace
}  // namespace lumidrex::platform
