#pragma once
// StockSync's fetcher state store: one process-wide object that owns the update managers and
// drives login, checks, downloads and verification by actions.
//
// Every record goes out through a signal, called on the thread that pushes it: the store's
// worker thread, a download job's thread or a bundle download's thread. Consumers connect with
// a queued connection to an object of the Qt main thread. The store's own handler runs on its
// worker thread: one action at a time, in push order.

#include <QObject>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lumidrex/stocksync/Records.h"
#include "lumidrex/updater/BundleUpdatesManager.h"
#include "lumidrex/updater/CameraUpdatesManager.h"
#include "lumidrex/updater/UpdatesManager.h"

namespace lumidrex::platform::fetcher {

// Preference of the user container that chooses the bundle route (a boolean, false when absent).
inline constexpr const char* kUseProfileBundleKey = "use_profile_bundle";
// Name the managers' clients give the profile server.
inline constexpr const char* kClientName = "Lumidrex Film Ofx";
// Seconds allowed for the transfer of one profile file.
inline constexpr std::uint64_t kClientTimeout = 60;

struct KindInfo;

// Qt hands queued records over under locks of its own, which the thread sanitizer does not see
// (Qt is not built with it). The store holds this lock while it emits, and every receiver on
// another thread passes through it (handoff_fence) before it reads what it was given, which
// makes the hand-over visible. Recursive: a directly connected receiver may push again.
std::recursive_mutex& handoff_mutex();
inline void handoff_fence() { std::lock_guard lock(handoff_mutex()); }

class state : public QObject {
  Q_OBJECT

 public:
  // The process-wide store, made on first use.
  static state& instance();

  // Tests make stores of their own; the program uses instance().
  state();
  // Waits for the download jobs that still report to this store, then stops the worker.
  ~state() override;

  // Reads test mode and connects the handler with the mask; once per store.
  void run(fetcher_mask_mode mask);
  // Opens the user container on the worker: stale bundle folders go, managers, then login or
  // the bundle route.
  void open_container(const std::string& container_id, const std::string& root_path);
  // Pushes the request {1, kind, value}.
  void dispatch(std::int32_t kind, std::uint64_t value);
  // Ends the process at once with status, after flushing standard output and error. The log
  // is written line by line without a buffer. Partial downloads and bundle folders left behind
  // are removed by the next start (Fetcher::remove_stale_downloads,
  // remove_stale_bundle_folders).
  [[noreturn]] static void quit(int status = 0);

  void push_error(const Error& error, const std::string& title = {});
  void push_action(std::int32_t type, std::int32_t kind, std::uint64_t value);
  // The error, then the failed action {3, kind, 0} of each kind, with no other record between
  // them: a window takes the error as the reason of those failures.
  void push_failure(const Error& error, const std::vector<std::int32_t>& kinds);
  // Emits a record under the hand-over lock.
  template <class Record>
  void publish(void (state::*signal)(const Record&), const Record& record) {
    std::lock_guard lock(handoff_mutex());
    emit(this->*signal)(record);
  }

  using PathFunction = std::function<std::string(const std::string& id)>;
  using CaptionFunction = std::function<std::string(const std::string& id)>;
  using ValidityFunction = std::function<bool(const std::string& path)>;
  using ProgressFunction = std::function<void(std::uint64_t percent)>;
  // Compares each profile file with its ".md5" file; a mismatch is validated and either gets
  // its digest written or is deleted. Only files inside luts_folder are ever deleted. Gives the
  // number of files that failed.
  int verify_files_md5(const std::vector<std::string>& ids, const PathFunction& path, const CaptionFunction& caption,
                       const ValidityFunction& validity, const ProgressFunction& progress,
                       const std::filesystem::path& luts_folder);

  bool is_test_mode() const { return test_mode_; }
  // Tests only: roots trusted in place of the system's by every manager made afterwards.
  void set_test_ca_file(std::string path) { test_ca_file_ = std::move(path); }

 signals:
  void errors(const lumidrex::platform::fetcher::error_t& record);
  void actions(const lumidrex::platform::fetcher::action_t& record);
  void film_progress(const lumidrex::platform::fetcher::progress_t& record);
  void print_progress(const lumidrex::platform::fetcher::progress_t& record);
  void camera_progress(const lumidrex::platform::fetcher::progress_t& record);
  void bundle_progress(const lumidrex::platform::fetcher::progress_t& record);
  void film_profiles(const lumidrex::platform::fetcher::profile_info_t& record);
  void print_profiles(const lumidrex::platform::fetcher::profile_info_t& record);
  void camera_profiles(const lumidrex::platform::fetcher::profile_info_t& record);

 private:
  void on_container(const std::string& container_id, const std::string& root_path);
  void handle_action(const action_t& action, fetcher_mask_mode mask);

  void login();
  void check_update_films();
  void check_update_prints();
  void check_update_cameras();
  void fetch_films();
  void fetch_prints();
  void fetch_cameras();
  void verify_film_files();
  void verify_print_files();
  void verify_camera_files();
  void download_profiles_bundle();

  template <class Manager, class Profile>
  void check_kind(Manager* manager, std::vector<Profile>& updates, const KindInfo& kind);
  template <class Manager, class Profile>
  void fetch_kind(Manager* manager, const std::vector<Profile>& updates, const KindInfo& kind);
  template <class Manager>
  void verify_kind(Manager* manager, const KindInfo& kind);
  // Pushes {2, fetch, 0}, percent 100 and the verification request with the stored count.
  template <class Manager>
  void finish_fetch(Manager* manager, const KindInfo& kind);
  // After the bundle was installed: the three verifications.
  void verify_installed_bundle(const std::shared_ptr<platform::User>& user);
  // The caption of a profile record, with " (id)" in test mode when with_id.
  std::string record_caption(const std::string& id, const std::string& caption, bool with_id) const;

  bool test_mode_ = false;
  bool running_ = false;
  fetcher_mask_mode mask_ = fetcher_mask_all;  // as run() was given it
  std::string container_id_;
  std::string root_path_;
  std::string test_ca_file_;
  std::unique_ptr<lumidrex::film::UpdatesManager> film_manager_;
  std::unique_ptr<lumidrex::print::UpdatesManager> print_manager_;
  std::unique_ptr<lumidrex::camera::UpdatesManager> camera_manager_;
  // Shared with the bundle download's continuation, which may outlive a replaced manager.
  std::shared_ptr<common::profile::BundleUpdatesManager> bundle_manager_;
  std::vector<common::profile::ProfileInfo> film_updates;
  std::vector<common::profile::ProfileInfo> print_updates;
  std::vector<lumidrex::camera::ProfileInfo> camera_updates;

  // Work on other threads (download jobs, bundle continuations) that still calls the store.
  std::atomic<int> in_flight_{0};
  QThread thread_;
  QObject worker_;  // lives in thread_; the handler's context
};

}  // namespace lumidrex::platform::fetcher
