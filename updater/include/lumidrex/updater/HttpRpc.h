#pragma once
// One JSON-RPC 2.0 exchange with the profile server over HTTPS, and the promise wrapper of
// the client's operations.

#include <QFuture>
#include <QPromise>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "lumidrex/core/Error.h"
#include "lumidrex/updater/Https.h"
#include "lumidrex/updater/Replies.h"

namespace lumidrex::network {

class HttpRpc {
 public:
  explicit HttpRpc(std::string url) : url(std::move(url)) {}
  virtual ~HttpRpc() = default;

  std::string url;
  // Tests only: roots trusted in place of the system's.
  std::string ca_file;

  // Posts {"id", "jsonrpc": "2.0", "method", "params"} (members in key order, compact) to url
  // and gives the whole reply. Logs "Sending message: %s" with the envelope less its
  // "signature" param. 400 with libcurl's text when the transfer fails (a scheme other than
  // HTTPS included); a null value, without sending, when no libcurl handle can be had.
  // Throws json::type_error for text that is not UTF-8 and json::parse_error for a reply
  // body that is not JSON.
  expected<json> call(const std::string& method, const json& params, std::uint32_t id, std::int64_t timeout) const;

  // The envelope of a request.
  static json envelope(const std::string& method, const json& params, std::uint32_t id);

  // Makes a promise, runs steps on the calling thread with it, and gives its future: settled
  // when steps returns. An exception that leaves steps rejects the future with that exception.
  // A failure is an Error set with reject().
  template <class T>
  static QFuture<T> execute(const std::function<void(QPromise<T>&)>& steps) {
    QPromise<T> promise;
    auto future = promise.future();
    promise.start();
    try {
      steps(promise);
    } catch (...) {
      promise.setException(std::current_exception());
    }
    promise.finish();
    return future;
  }

  template <class T>
  static void reject(QPromise<T>& promise, const Error& error) {
    promise.setException(std::make_exception_ptr(error));
  }
};

}  // namespace lumidrex::network
