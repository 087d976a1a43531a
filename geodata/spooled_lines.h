#pragma once

#include <string>
#include <string_view>

#include "core/status.h"
#include "geodata/list_lines.h"
#include "io/temporary_file.h"

namespace tarvelin::geodata {

// Lines gathered in a nameless temporary file, so that none reaches the list before a reader
// knows that they are the ones to give: an own reader that reads a file through before it can
// tell that GDAL's driver would give the same.
class SpooledLines : public ListSink {
  public:
    // `stem` names the file while it has a name at all.
    explicit SpooledLines(std::string stem) : stem_(std::move(stem)) {}

    Status Open() override { return file_.Open(stem_); }
    void Write(std::string_view lines) override { file_.Write(lines); }
    Status Commit() override { return file_.Finish(); }

    // After Commit: opens `out`, gives it the list's header and every line written, and
    // commits it.
    Status GiveTo(ListSink& out) const;

  private:
    std::string stem_;
    TemporaryFile file_;
};

}  // namespace tarvelin::geodata
