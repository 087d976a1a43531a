#pragma once

#include "cli/standard_output.h"
#include "core/outlets.h"

namespace tarvelin::cli {

// In English: status texts and messages on standard error, completion messages on standard
// output, and a progress bar on standard error only when it is a terminal. Quiet, only the
// errors are printed.
class ConsoleOutlets : public Outlets {
  public:
    explicit ConsoleOutlets(bool quiet);
    ~ConsoleOutlets() override;

    void SetStatus(const Text& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const Text& text, MessageKind kind) override;

    // Delivers the completion messages; false, with the reason printed, when standard output
    // would not take them, so that a lost "ok" is never an exit status of success.
    bool Close();

    // The job writes its data to standard output (`-`): completion messages go to standard
    // error, so they never mix with it.
    void KeepStandardOutputForData() { completionsToError_ = true; }

  private:
    void EndBar();

    StandardOutput completions_;

    bool quiet_;
    bool drawBar_;
    bool completionsToError_ = false;
    int shownPosition_ = -1;
};

}  // namespace tarvelin::cli
