#include <string>
#include <vector>

#include "cli/commands.h"

namespace tarvelin::cli {

void DescribeCommand(CLI::App& command, const std::string& about,
                     const std::vector<std::string>& examples) {
    std::string footer = about.empty() ? "" : about + "\n\n";
    footer += "Example:";
    for (const std::string& example : examples) {
        footer += "\n  " + example;
    }
    command.footer(footer);
    // The top-level help ends with one example of every command, in the order they were added.
    CLI::App& top = *command.get_parent();
    top.footer((top.get_footer().empty() ? "Examples:" : top.get_footer()) + "\n  " +
               examples.front());
}

std::string FilledText(std::string_view words) {
    constexpr std::size_t kWidth = 84;
    std::string text;
    std::size_t lineStart = 0;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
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

void AddQuietFlag(CLI::App& command, bool& quiet) {
    command.add_flag("-q,--quiet", quiet, kQuietHelp);
    // Given before the command's name, the program's own flag stands for it.
    const CLI::Option* before = command.get_parent()->get_option("--quiet");
    command.parse_complete_callback([&quiet, before] { quiet = quiet || before->count() > 0; });
}

}  // namespace tarvelin::cli
