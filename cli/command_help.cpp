/*
 * Wraps running text greedily: each word joins the current line if it fits, otherwise it starts a
 * new one.
 */
#include <string>
#include <vector>

#include "cli/commands.h"

namespace tarvelin::cli {

std::string FilledText(std::string_view words) {
    constexpr std::size_t kWidth = 84;
    std::string text;
    std::size_t lineStart = 0;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // The 1 is the joining space: after 80 characters a word of 3 still fits (84), one of 4
        // moves down.
        if (text.size() > lineStart && text.size() - lineStart + 1 + word.size() > kWidth) {
            text += '\n';
            lineStart = text.size();
        } else if (text.size() > lineStart) {
            text += ' ';
        }
        text += word;
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    return text;
}

}  // namespace tarvelin::cli
