// Runs with a random source that can be made to fail: this program's getrandom replaces the
// C library's for everything linked statically into it.
#include <gtest/gtest.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "ClientSupport.h"
#include "lumidrex/core/UserHolder.h"
#include "lumidrex/testing/ContainerEnv.h"
#include "lumidrex/updater/Identity.h"
#include "lumidrex/updater/ed25519/Keys.h"

namespace {
// Atomic, because getrandom can be called from other threads while a test switches it.
std::atomic<bool> random_fails{false};
}

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned int) {
  if (random_fails) {
    // EIO is a lasting error. EINTR would be the wrong choice here, since callers commonly retry
    // on it and could loop forever.
    errno = EIO;
    return -1;
  }
  // A fixed pattern is enough where the source works.
  static std::atomic<unsigned> counter{1};
  auto* p = static_cast<unsigned char*>(buffer);
  // The counter runs on across calls, so successive seeds differ: the first bytes are 37, 74 and
  // 111, wrapping at 256.
  for (size_t i = 0; i < size; ++i) p[i] = static_cast<unsigned char>(counter.fetch_add(1) * 37);
  return static_cast<ssize_t>(size);
}

namespace lumidrex {
namespace {

class RandomFailureTest : public test::ContainerTest {
 protected:
  void TearDown() override {
    // The flag is global, so it is reset before the base class cleans up and cannot leak into the
    // next test, even after a failed assertion.
    random_fails = false;
    ContainerTest::TearDown();
  }
};

TEST_F(RandomFailureTest, NoSeedAndNoIdentityFromAFailedSource) {
  ASSERT_TRUE(ed25519::Seed::random());
  random_fails = true;
  const auto seed = ed25519::Seed::random();
  ASSERT_FALSE(seed);
  EXPECT_EQ(seed.error().value(), 400);

  const platform::UserHolder user("container", 0);
  const auto identity = platform::get_identity(user);
  ASSERT_FALSE(identity);
  // A failed attempt must not leave an identity file behind, which a later call could take for a
  // valid one.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user.get_container_dir()) / "identity"));

  random_fails = false;
  EXPECT_TRUE(platform::get_identity(user));
}

class RandomFailureClientTest : public test::ClientTest {
 protected:
  void TearDown() override {
    random_fails = false;
    ClientTest::TearDown();
  }
};

TEST_F(RandomFailureClientTest, NoTokenRequestIsSignedWithoutAFreshSeed) {
  auto client = make_client();
  random_fails = true;
  const auto e = test::rejection(client->login(false));
  EXPECT_EQ(e.value(), 400);
  random_fails = false;
  // The login has to fail before anything is sent, not merely be rejected by the server.
  EXPECT_TRUE(server.requests().empty());
  // The same client recovers once the source works, with a single token request.
  test::resolved(client->login(false));
  EXPECT_EQ(server.rpc_requests("get-auth-token").size(), 1u);
}

}  // namespace
}  // namespace lumidrex
