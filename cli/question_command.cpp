/*
 * Keeps the answer of Ask in `found_`, because ExitStatusOf sees only the Status, which is a
 * success whether or not something was found.
 */
#include "cli/question_command.h"

#include "cli/commands.h"

namespace tarvelin::cli {

Status QuestionCommand::Run() {
    const Result<bool> found = Ask();
    if (!found) {
        return found.Failure();
    }
    found_ = *found;
    return {};
}

int QuestionCommand::ExitStatusOf(const Status& outcome) const {
    if (outcome) {
        return found_ ? kExitFailed : kExitOk;
    }
    return outcome.Kind() == MessageKind::kUsage ? kExitUsage : kExitUnreadable;
}

}  // namespace tarvelin::cli
