/*
 * Gathers report text and writes it to standard output in blocks. Callers must end with Close,
 * since destruction writes nothing.
 */
#include "cli/standard_output.h"

#include <unistd.h>

#include <cstdio>

#include "cli/commands.h"
#include "io/file_io.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

void StandardOutput::Write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) {
        Flush();
    }
}

void StandardOutput::Flush() {
    // After the first error nothing more is written, but the buffer is still cleared so it cannot
    // keep growing.
    if (errnum_ == 0) {
        errnum_ = WriteAll(STDOUT_FILENO, buffer_.data(), buffer_.size());
    }
    buffer_.clear();
}

Status StandardOutput::Close() {
    Flush();
    if (errnum_ != 0) {
        return FileFailure("Cannot write", "standard output", errnum_);
    }
    return {};
}

int PrintCompletion(const std::string& report, const std::string& dataOut) {
    // Keeps the report out of the data on standard output.
    if (dataOut == kStandardStreamName) {
        std::fputs(report.c_str(), stderr);
        return kExitOk;
    }
    StandardOutput out;
    out.Write(report);
    if (Status closed = out.Close(); !closed) {
        return Failed(closed);
    }
    return kExitOk;
}

}  // namespace tarvelin::cli
