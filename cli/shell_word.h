#pragma once

#include <string>
#include <string_view>

namespace tarvelin::cli {

// `word` as a POSIX shell reads it back unchanged: as it is when it holds only bytes that no
// shell treats specially, else between single quotes.
std::string ShellWord(std::string_view word);

}  // namespace tarvelin::cli
