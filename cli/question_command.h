#pragma once

#include "cli/command.h"

namespace tarvelin::cli {

// A command whose answer is its exit status, as diff(1)'s: 0 nothing found, 1 something found,
// 2 wrong usage, 3 a list could not be read (or the answer not written).
class QuestionCommand : public Command {
  protected:
    using Command::Command;

    // Whether something was found.
    virtual Result<bool> Ask() = 0;

  private:
    Status Run() final;
    int ExitStatusOf(const Status& outcome) const final;

    bool found_ = false;
};

}  // namespace tarvelin::cli
