#pragma once

#include <string>
#include <string_view>

#include "core/status.h"
#include "io/buffered_writer.h"

namespace tarvelin::cli {

// Buffers a command's report for standard output and latches the first write error, so a full
// disk or a closed pipe is reported instead of leaving a silently short listing.
class StandardOutput {
  public:
    StandardOutput();
    void Write(std::string_view text) { writer_.Write(text); }
    // Writes what is buffered and flushes. Fails, naming the reason, when any write failed.
    Status Close();

  private:
    BufferedWriter writer_{std::size_t{1} << 16};
};

// Prints a command's completion report on standard output, or on standard error when standard
// output carries the command's data (`dataOut` is `-`). Fails, naming the reason, when standard
// output would not take it, so that a lost "ok" is never a success.
Status PrintCompletion(const std::string& report, const std::string& dataOut);

}  // namespace tarvelin::cli
