#include "cli/shell_word.h"

#include <algorithm>

namespace tarvelin::cli {

std::string ShellWord(std::string_view word) {
    const auto plain = [](unsigned char byte) {
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= '0' && byte <= '9') ||
               std::string_view("_-./,:+=@%").find(byte) != std::string_view::npos;
    };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char byte : word) {
        // A single quote cannot stand inside single quotes: close, escape it, reopen.
        quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    }
    return quoted + "'";
}

}  // namespace tarvelin::cli
