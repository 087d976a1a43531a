/*
 * Sends reports through a buffer, with write errors surfacing in Close, so its result must be
 * checked.
 */
#include "cli/standard_output.h"

#include <unistd.h>

#include <cstdio>

#include "io/file_io.h"
#include "io/output_place.h"

namespace tarvelin::cli {

StandardOutput::StandardOutput() { writer_.Attach(STDOUT_FILENO); }

Status StandardOutput::Close() {
    if (const int errnum = writer_.Flush(); errnum != 0) {
        return FileFailure("Cannot write", "standard output", errnum);
    }
    return {};
}

Status PrintCompletion(const std::string& report, const std::string& dataOut) {
    // When the data goes to standard output, the report must stay out of it, and its own write is
    // not checked.
    if (dataOut == kStandardStreamName) {
        std::fputs(report.c_str(), stderr);
        return {};
    }
    StandardOutput out;
    out.Write(report);
    return out.Close();
}

}  // namespace tarvelin::cli
