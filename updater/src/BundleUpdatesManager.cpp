/*
 * Updates the user's container from a bundle in two steps that the caller joins. download fetches
 * the bundle on a detached thread and delivers its path by callback or future; update_container
 * takes that path, unpacks the bundle, installs its profiles and removes the download whatever the
 * outcome.
 */
#include "lumidrex/updater/BundleUpdatesManager.h"

#include <system_error>
#include <thread>

#include "lumidrex/updater/HttpRpc.h"

namespace lumidrex::common::profile {

std::string bundle_url(const std::string& base_url) { return base_url + "/" + kBundleFileName; }

BundleUpdatesManager::BundleUpdatesManager(std::string url, std::shared_ptr<platform::User> user, std::string token)
    : url_(std::move(url)), token_(std::move(token)), user_(std::move(user)) {}

void BundleUpdatesManager::download(BundleProgress progress, Done done) const {
  try {
    // The thread works on copies of the manager's fields, so the manager may be destroyed during a
    // transfer. done is copied and not moved, since the catch below still needs it when no thread
    // starts.
    std::thread([url = url_, token = token_, progress = std::move(progress), options = options_, done] {
      // This value remains when something other than a std::exception is thrown.
      expected<std::string> path = unexpected(Error(ErrorCode::failure, "unknown error"));
      try {
        path = download_bundle_file(url, token, progress, options);
      } catch (const std::exception& e) {
        path = unexpected(Error(ErrorCode::failure, e.what()));
      } catch (...) {
      }
      done(std::move(path));
    }).detach();
  } catch (const std::system_error& e) {
    done(unexpected(Error(ErrorCode::failure, e.what())));  // the thread could not start
  }
}

QFuture<std::string> BundleUpdatesManager::download(BundleProgress progress) const {
  // QPromise cannot be copied but the callback is, so the promise is shared.
  auto promise = std::make_shared<QPromise<std::string>>();
  auto future = promise->future();
  promise->start();
  download(std::move(progress), [promise](expected<std::string> path) {
    if (path) {
      promise->addResult(*path);
    } else {
      network::HttpRpc::reject(*promise, path.error());
    }
    promise->finish();
  });
  return future;
}

QFuture<void> BundleUpdatesManager::update_container(const std::string& path) const {
  auto user = user_;
  return network::HttpRpc::execute<void>([&](QPromise<void>& promise) {
    struct Cleanup {
      const std::string& path;
      ~Cleanup() { remove_bundle_file(path); }
    } cleanup{path};
    if (!user) return network::HttpRpc::reject(promise, Error(ErrorCode::failure, "The user container is not open"));
    // An exception held by the future is rethrown here, which skips the install while Cleanup
    // still removes the download.
    ProfilesBundle::extract(path, user->get_container_dir(), {}).waitForFinished();
    if (auto e = install_bundle_profiles(*user)) network::HttpRpc::reject(promise, e);
  });
}

}  // namespace lumidrex::common::profile
