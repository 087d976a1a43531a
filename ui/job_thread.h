#pragma once

#include <functional>

#include "core/outlets.h"

namespace tarvelin::ui {

class DialogOutlets;

// Runs `job` on a thread of its own and waits for it on this, the user-interface thread, which
// meanwhile gives the job's outlet calls to `outlets` in their order (a message blocks the job
// until it is dismissed, as it would inline) and keeps the dialog painted and answering, however
// long one step of the job (a sync to disk, the store's sort) takes. Gives the job's result and
// throws what it threw. The job must touch nothing of Qt's, and nothing that it uses may be
// touched here until it ends.
bool RunOnJobThread(DialogOutlets& outlets, const std::function<bool(Outlets&)>& job);

}  // namespace tarvelin::ui
