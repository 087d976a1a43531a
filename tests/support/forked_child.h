#pragma once

#include <functional>

namespace tarvelin::test {

// Runs `body` in a forked child and waits for it. Returns the child's exit status: `body`'s
// result, or 128 + the signal number when a signal ended it; -1 (with a test failure) when
// the child could not be started. `body` must not use test assertions: the child's failures
// would not reach the parent.
int RunInChild(const std::function<int()>& body);

}  // namespace tarvelin::test
