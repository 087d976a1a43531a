/*
 * Adds the options shared by the list commands and turns their text into values: the distance is
 * vetted while the command line is parsed, the type map only when a command calls TypeMapOf.
 */
#include "cli/camera_list_options.h"

#include <cmath>

namespace tarvelin::cli {

void AddDistanceOption(CLI::App& command, double& metres) {
    command
        .add_option("--distance", metres,
                    "metres within which two points may be the same camera (default 30)")
        ->check([](const std::string& text) -> std::string {
            double value = 0;
            try {
                value = std::stod(text);
            } catch (const std::exception&) {
                return "not a number: " + text;
            }
            // std::stod also reads "inf" and "nan", which are refused here along with negative
            // numbers; an empty string tells CLI11 that the text is accepted.
            return std::isfinite(value) && value >= 0 ? "" : "not a distance: " + text;
        });
}

void AddTypeMapOption(CLI::App& command, std::string& text) {
    command.add_option("--map-types", text,
                       "translate type codes first: A=B,... (each point of type A takes type B)");
}

Result<curation::TypeMap> TypeMapOf(const std::string& text) {
    return text.empty() ? curation::TypeMap() : curation::TypeMap::Parse(text);
}

}  // namespace tarvelin::cli
