/*
 * Encrypts secrets with AES-256-GCM under a key file belonging to the user, and decrypts them
 * again. Both directions first call load_key, which reads the key file or creates it, then take
 * one OpenSSL cipher context through a fixed order of calls. The protected form is a version byte,
 * a 12-byte nonce, the ciphertext and a 16-byte tag. The caller's context is authenticated but not
 * stored, so the same context must be given to get the secret back.
 */
#include "lumidrex/core/Secret.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "lumidrex/core/Files.h"
#include "lumidrex/core/Paths.h"

namespace lumidrex {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr unsigned char kVersion = 1;

// Clears a key buffer when it goes out of scope.
struct KeyBytes {
  std::string bytes;
  ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Reads errno, so call it before close or any other call that may change errno.
Error key_failure(const char* what, const std::filesystem::path& path) {
  return Error(ErrorCode::no_access, format_error("secret key %s %s: %s", path.c_str(), what, std::strerror(errno)));
}

// Reads the key; 1 when it does not exist yet.
int read_key(const std::filesystem::path& path, std::string& key, Error& error) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and O_NONBLOCK
  // keeps it from hanging on a FIFO before fstat can refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return 1;
    error = key_failure("could not be opened", path);
    return -1;
  }
  // Only a regular file of this user is a key; one that others may read is made private.
  struct stat st {};
  // Examines the open descriptor and not the path, so the file that is checked is the file that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = Error(ErrorCode::no_access,
                  format_error("secret key %s is refused: not a regular file of this user", path.c_str()));
    return -1;
  }
  if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
    error = key_failure("could not be made private", path);
    ::close(fd);
    return -1;
  }
  // Asks for one byte more than a key holds, so a longer file ends with got == 33 and is refused
  // just like a short one.
  key.assign(kKeySize + 1, '\0');
  std::size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != kKeySize) {
    OPENSSL_cleanse(key.data(), key.size());
    error = Error(ErrorCode::invalid_data, format_error("secret key %s is damaged", path.c_str()));
    return -1;
  }
  key.resize(kKeySize);
  return 0;
}

// The per-user key, made on first use. Two processes that make it at once agree on one:
// each writes a private temporary file and links it into place, which never replaces.
Error load_key(std::string& key) {
  const auto folder = secret_key_path().parent_path();
  if (auto e = make_private_directory(folder.string())) {
    return Error(ErrorCode::no_access, format_error("folder %s could not be created: %s", folder.c_str(),
                                                    e.message().c_str()));
  }
  const auto path = secret_key_path();

  // A pass goes on to the next one when the file was missing at the read but present at the
  // create; the next pass then reads it. Three such passes give up.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Error error;
    const int found = read_key(path, key, error);
    if (found == 0) return ok();
    if (found < 0) return error;

    KeyBytes fresh;
    fresh.bytes.assign(kKeySize, '\0');
    if (!random_bytes(fresh.bytes.data(), kKeySize)) return key_failure("could not be made", path);
    const auto created = create_file_exclusively(path, fresh.bytes, 0600);
    if (!created) return Error(ErrorCode::no_access, created.error().stored_message());
    if (*created) {
      key = fresh.bytes;
      return ok();
    }
    // Another process stored its key first: read that one.
  }
  return Error(ErrorCode::no_access, format_error("secret key %s could not be read", path.c_str()));
}

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes_of(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

Error crypto_failure(const char* what) { return Error(ErrorCode::failure, format_error("secret could not be %s", what)); }

}  // namespace

// Loops because getrandom may return fewer bytes than asked or be interrupted. On false the buffer
// may be partly filled and must not be used.
bool random_bytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    const ssize_t n = ::getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path secret_key_path() { return config_dir() / "lumidrex" / "secret.key"; }

expected<std::string> protect_secret(std::string_view clear, std::string_view context) {
  KeyBytes key;
  if (auto e = load_key(key.bytes)) return unexpected(e);

  // For 10 clear bytes this is 1 + 12 + 10 + 16 = 39 bytes: nonce at 1, ciphertext at 13, tag at
  // 23.
  std::string out(1 + kNonceSize + clear.size() + kTagSize, '\0');
  out[0] = static_cast<char>(kVersion);
  // GCM loses its protection if one key is used twice with the same nonce, so each call draws a
  // new one.
  if (!random_bytes(out.data() + 1, kNonceSize)) return unexpected(crypto_failure("protected"));

  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  auto* nonce = bytes_of(out) + 1;
  auto* body = nonce + kNonceSize;
  // The order matters: cipher, nonce length, key and nonce, context (a null output marks it as
  // authenticated data), clear text, final call, and then the tag, which exists only after the
  // final call. GCM ciphertext is as long as its input, so the tag belongs at body + clear.size().
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key.bytes), nonce) != 1 ||
      (!context.empty() &&
       EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes_of(context), static_cast<int>(context.size())) != 1) ||
      EVP_EncryptUpdate(ctx.get(), body, &len, bytes_of(clear), static_cast<int>(clear.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), body + clear.size()) != 1) {
    return unexpected(crypto_failure("protected"));
  }
  return out;
}

expected<std::string> unprotect_secret(std::string_view form, std::string_view context) {
  // The shortest form, an empty secret, has 1 + 12 + 16 = 29 bytes; anything shorter would make
  // the body length below wrap around.
  if (form.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(form[0]) != kVersion) {
    return unexpected(Error(ErrorCode::invalid_data, format_error("secret is not in a protected form")));
  }
  KeyBytes key;
  if (auto e = load_key(key.bytes)) return unexpected(e);

  const auto nonce = form.substr(1, kNonceSize);
  const auto body = form.substr(1 + kNonceSize, form.size() - 1 - kNonceSize - kTagSize);
  std::string tag(form.substr(form.size() - kTagSize));
  std::string clear(body.size(), '\0');

  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // Mirrors the calls of protect_secret. The update already writes clear text, but the final call
  // is what compares the tag and so detects a changed body, nonce, context or key.
  const bool ok_ = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                   EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
                   EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key.bytes), bytes_of(nonce)) == 1 &&
                   (context.empty() ||
                    EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes_of(context), static_cast<int>(context.size())) == 1) &&
                   EVP_DecryptUpdate(ctx.get(), bytes_of(clear), &len, bytes_of(body), static_cast<int>(body.size())) == 1 &&
                   EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
                   EVP_DecryptFinal_ex(ctx.get(), bytes_of(clear) + len, &len) == 1;
  if (!ok_) {
    // Text that did not pass the tag check is wiped and not handed out.
    OPENSSL_cleanse(clear.data(), clear.size());
    return unexpected(Error(ErrorCode::invalid_data,
                            format_error("secret could not be unprotected: damaged, or made under another key")));
  }
  return clear;
}

}  // namespace lumidrex
