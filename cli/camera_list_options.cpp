#include "cli/camera_list_options.h"

#include <cmath>

#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "io/output_place.h"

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

std::optional<std::vector<PointInput>> ReadSources(const std::vector<std::string>& names,
                                                   const geodata::ImportOptions& options,
                                                   bool quiet) {
    std::vector<PointInput> sources;
    for (const std::string& name : names) {
        if (name == kStandardStreamName) {
            PrintMessage(
                "Cannot read a list from standard input here: each list is read twice; "
                "name a file");
            return std::nullopt;
        }
        std::optional<PointInput> source = ReadJobPoints(name, options, quiet);
        if (!source) {
            return std::nullopt;
        }
        sources.push_back(std::move(*source));
    }
    return sources;
}

}  // namespace tarvelin::cli
