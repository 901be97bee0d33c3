/*
 * Downloads a profile bundle on a thread of its own and installs a downloaded bundle into the user
 * container, reporting both through futures. The path that download yields can be handed to
 * update_container, which uses the file up: it is removed whether or not the installation
 * succeeds.
 */
#include "lumidrex/network/BundleUpdatesManager.h"

#include <system_error>
#include <thread>

#include "lumidrex/network/HttpRpc.h"

namespace lumidrex::common::profile {

std::string bundle_url(const std::string& base_url) { return base_url + "/" + kBundleFileName; }

BundleUpdatesManager::BundleUpdatesManager(std::string url, std::shared_ptr<platform::User> user, std::string token)
    : url_(std::move(url)), token_(std::move(token)), user_(std::move(user)) {}

QFuture<std::string> BundleUpdatesManager::download(BundleProgress progress) const {
  QPromise<std::string> promise;
  auto future = promise.future();
  promise.start();
  try {
    // The thread gets copies of the address, token and options and never touches this object, so
    // the manager may be destroyed during a download.
    std::thread([promise = std::move(promise), url = url_, token = token_, progress = std::move(progress),
                 options = options_]() mutable {
      try {
        const auto path = download_bundle_file(url, token, progress, options);
        if (path) {
          promise.addResult(*path);
        } else {
          network::HttpRpc::reject(promise, path.error());
        }
      } catch (...) {
        // An exception leaving a detached thread would end the process, so it travels through the
        // future instead.
        promise.setException(std::current_exception());
      }
      promise.finish();
    }).detach();
  } catch (const std::system_error& e) {
    // The thread could not start; the promise was not moved into it.
    return network::HttpRpc::execute<std::string>(
        [&](QPromise<std::string>& failed) { network::HttpRpc::reject(failed, Error(ErrorCode::failure, e.what())); });
  }
  return future;
}

QFuture<void> BundleUpdatesManager::update_container(const std::string& path) const {
  auto user = user_;
  return network::HttpRpc::execute<void>([&](QPromise<void>& promise) {
    // The destructor runs on every exit, including the missing user and an exception.
    struct Cleanup {
      const std::string& path;
      ~Cleanup() { remove_bundle_file(path); }
    } cleanup{path};
    if (!user) return network::HttpRpc::reject(promise, Error(ErrorCode::failure, "The user container is not open"));
    ProfilesBundle::extract(path, user->get_container_dir(), {}).waitForFinished();
    if (auto e = install_bundle_profiles(*user)) network::HttpRpc::reject(promise, e);
  });
}

}  // namespace lumidrex::common::profile
