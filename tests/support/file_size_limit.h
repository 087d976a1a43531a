#pragma once

#include <cstdint>
#include <functional>

namespace tarvelin::test {

// Runs `body` in a forked child whose files may not grow beyond `limitBytes`, so a write fails
// with EFBIG as on a full disk. SIGXFSZ is ignored there, as the programs do. Returns the
// child's exit status: `body`'s result, or 128 + the signal number when a signal ended it.
// `body` must not use test assertions: the child's failures would not reach the parent.
int RunUnderFileSizeLimit(std::uint64_t limitBytes, const std::function<int()>& body);

}  // namespace tarvelin::test
