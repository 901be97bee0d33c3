#include "lumidrex/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace lumidrex {

std::string remove_extension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return path;
  const auto separator = path.find_last_of("/\\");
  if (separator != std::string::npos && separator > dot) return path;
  return path.substr(0, dot);
}

std::string last_path_component(const std::string& text, char separator) {
  const auto pos = text.rfind(separator);
  return pos == std::string::npos ? text : text.substr(pos + 1);
}

std::string file_name_of(const std::string& path) {
  const auto pos = path.find_last_of("/\\");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

Error check_file_access(const std::string& path, int mode) {
  int how = F_OK;
  if (mode & 4) how |= R_OK;
  if (mode & 2) how |= W_OK;
  if (::access(path.c_str(), how) == 0) return ok();
  return Error(ErrorCode::no_access,
               format_error("File %s could not be found or has no certain permissions", path.c_str()));
}

Error make_directories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Error(ErrorCode::failure, ec.message());
  if (!std::filesystem::is_directory(path, ec)) {
    return Error(ErrorCode::failure, ec ? ec.message() : std::string("not a directory"));
  }
  return ok();
}

namespace {
std::string random_suffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string s(12, '0');
  for (auto& c : s) c = digits[generator() & 15];
  return s;
}

Error system_failure(ErrorCode code, const char* what, const std::filesystem::path& path) {
  return Error(code, format_error("%s %s: %s", what, path.c_str(), std::strerror(errno)));
}
}  // namespace

namespace {
// Writes data to a new temporary file beside target and syncs it; its path, or the failure.
expected<std::filesystem::path> write_temporary(const std::filesystem::path& target, std::string_view data,
                                                unsigned mode) {
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  const auto temp = folder / ("." + target.filename().string() + ".tmp-" + random_suffix());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return unexpected(system_failure(ErrorCode::invalid_data, "Cannot create", temp));
  ::fchmod(fd, mode);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto error = system_failure(ErrorCode::invalid_data, "Cannot write", temp);
      ::close(fd);
      ::unlink(temp.c_str());
      return unexpected(error);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return unexpected(error);
  }
  if (::close(fd) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot write", temp);
    ::unlink(temp.c_str());
    return unexpected(error);
  }
  return temp;
}
}  // namespace

Error write_file_atomically(const std::filesystem::path& target, std::string_view data, unsigned mode) {
  const auto temp = write_temporary(target, data, mode);
  if (!temp) return temp.error();
  if (::rename(temp->c_str(), target.c_str()) != 0) {
    auto error = system_failure(ErrorCode::invalid_data, "Cannot rename into", target);
    ::unlink(temp->c_str());
    return error;
  }
  return ok();
}

expected<bool> create_file_exclusively(const std::filesystem::path& target, std::string_view data, unsigned mode) {
  const auto temp = write_temporary(target, data, mode);
  if (!temp) return unexpected(temp.error());
  const int linked = ::link(temp->c_str(), target.c_str());
  const int link_errno = errno;
  ::unlink(temp->c_str());
  if (linked == 0) return true;
  if (link_errno == EEXIST) return false;
  errno = link_errno;
  return unexpected(system_failure(ErrorCode::invalid_data, "Cannot create", target));
}

expected<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return unexpected(Error(ErrorCode::not_found, format_error("Cannot open %s", path.c_str())));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return unexpected(Error(ErrorCode::not_found, format_error("Cannot read %s", path.c_str())));
  return data;
}

namespace utf8 {

ofstream::ofstream(const std::string& path, std::ios_base::openmode mode, int share) { open(path, mode, share); }

void ofstream::open(const std::string& path, std::ios_base::openmode mode, int /*share*/) {
  std::ofstream::open(std::filesystem::path(path), mode | std::ios_base::out);
  if (is_open()) clear();
}

ifstream::ifstream(const std::string& path, std::ios_base::openmode mode, int share) { open(path, mode, share); }

void ifstream::open(const std::string& path, std::ios_base::openmode mode, int /*share*/) {
  std::ifstream::open(std::filesystem::path(path), mode | std::ios_base::in);
  if (is_open()) clear();
}

}  // namespace utf8
}  // namespace lumidrex
