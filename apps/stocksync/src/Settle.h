#pragma once
// The outcome of a settled future as an expected value: its result, or the Error it was
// rejected with (another exception becomes 400 with its text).

#include <QFuture>
#include <exception>

#include "lumidrex/core/Error.h"

namespace lumidrex::platform::fetcher::impl {

inline Error rejection_error() {
  try {
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::exception& e) {
    return Error(ErrorCode::failure, e.what());
  } catch (...) {
    return Error(ErrorCode::failure, "unknown error");
  }
}

template <class T>
expected<T> settle(QFuture<T> future) {
  try {
    return future.result();
  } catch (...) {
    return unexpected(rejection_error());
  }
}

inline Error settle(QFuture<void> future) {
  try {
    future.waitForFinished();
    return ok();
  } catch (...) {
    return rejection_error();
  }
}

}  // namespace lumidrex::platform::fetcher::impl
