#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "core/outlets.h"

namespace tarvelin {

// How every operation of the program says that it failed: the text its user reads (naming the
// file and the reason) and the kind the front ends route it by. A default Status is success.
class [[nodiscard]] Status {
  public:
    Status() = default;
    // The job failed, or the part of it that was asked.
    static Status Error(std::string message) {
        return Status(MessageKind::kError, std::move(message));
    }
    // The request itself cannot be done as asked; the front end says how to ask.
    static Status Usage(std::string message) {
        return Status(MessageKind::kUsage, std::move(message));
    }

    // The work was given up because its user asked: a failure with nothing to report.
    static Status Stopped() {
        Status stopped(MessageKind::kError, {});
        stopped.stopped_ = true;
        return stopped;
    }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    bool WasStopped() const { return stopped_; }
    // Empty on success and after a stop.
    const std::string& Message() const { return message_; }
    MessageKind Kind() const { return kind_; }

  private:
    Status(MessageKind kind, std::string message)
        : failed_(true), kind_(kind), message_(std::move(message)) {}

    bool failed_ = false;
    bool stopped_ = false;
    MessageKind kind_ = MessageKind::kError;
    std::string message_;
};

// A value, or the Status saying why there is none.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}           // NOLINT: a value is a result
    Result(Status failure) : status_(std::move(failure)) {  // NOLINT: so is a failure
        assert(!status_.Ok());
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const Status& Failure() const { return status_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

  private:
    std::optional<T> value_;
    Status status_;
};

// Shows a failure where the job's messages go, framed by its kind.
inline void ShowFailure(Outlets& outlets, const Status& failure) {
    outlets.ShowMessage(failure.Message(), failure.Kind());
}

}  // namespace tarvelin
