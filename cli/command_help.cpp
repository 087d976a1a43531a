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

void AddQuietFlag(CLI::App& command, bool& quiet) {
    command.add_flag("-q,--quiet", quiet, kQuietHelp);
    // Given before the command's name, the program's own flag stands for it.
    const CLI::Option* before = command.get_parent()->get_option("--quiet");
    command.parse_complete_callback([&quiet, before] { quiet = quiet || before->count() > 0; });
}

}  // namespace tarvelin::cli
