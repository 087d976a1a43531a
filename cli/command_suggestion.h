#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::cli {

// The command nearest to `word` by edit distance (swapping two neighbouring letters is one edit),
// when it is near enough to be a slip of the keyboard; nullopt otherwise.
std::optional<std::string> NearestCommand(std::string_view word,
                                          const std::vector<std::string>& commands);

}  // namespace tarvelin::cli
