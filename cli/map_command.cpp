#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "device/companion.h"
#include "geodata/module_loader.h"
#include "io/output_place.h"
#include "mapping/map_file.h"
#include "mapping/map_source.h"

namespace tarvelin::cli {

namespace {

constexpr int kDefaultWidth = 1600;
constexpr int kDefaultHeight = 900;
constexpr int kSmallestSide = 400;
constexpr int kLargestSide = 10000;

struct MapArguments {
    std::string source;
    std::string out;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::string basemap;
    bool quiet = false;  // a map prints nothing but errors anyway
    std::string format;
};

// From --format when given, else from OUT's extension.
std::optional<PictureFormat> FormatOf(const std::string& out, const std::string& format) {
    return PictureFormatOf(format.empty() ? std::filesystem::path(out)
                                          : std::filesystem::path("picture." + format));
}

int Map(const MapArguments& arguments) {
    const std::optional<PictureFormat> format = FormatOf(arguments.out, arguments.format);
    if (!format) {
        std::fprintf(stderr, "OUT must end in .png, .svg or .pdf, or --format name one: %s\n",
                     arguments.out.c_str());
        return kExitUsage;
    }
    if (arguments.source == kStandardStreamName) {
        // Fitting the map to the points takes a pass of its own before the drawing.
        std::fprintf(stderr, "map reads SOURCE twice: name a file, not - (standard input)\n");
        return kExitUsage;
    }
    std::string error;
    std::vector<std::filesystem::path> inputs{arguments.source, CompanionPath(arguments.source)};
    if (!arguments.basemap.empty()) {
        inputs.emplace_back(arguments.basemap);
    }
    if (!CheckOutputs({arguments.out}, inputs, error)) {
        return Failed(error);
    }
    const std::unique_ptr<MapSource> source = OpenMapSource(arguments.source, error);
    if (source == nullptr) {
        return Failed(error);
    }
    std::vector<Polyline> basemap;
    if (!arguments.basemap.empty()) {
        const geodata::GeodataModule* geodata = geodata::LoadGeodataModule(error);
        if (geodata == nullptr || !geodata->readBasemapLines(arguments.basemap, basemap, error)) {
            return Failed(error);
        }
    }
    MapOptions options;
    options.name = std::filesystem::path(arguments.source).filename().string();
    options.basemap = &basemap;
    if (!WriteMapPicture(arguments.out, *format, arguments.width, arguments.height, *source,
                         options, error)) {
        return Failed(error);
    }
    return kExitOk;
}

}  // namespace

void AddMapCommand(CLI::App& app, int& exitCode) {
    auto* command =
        app.add_subcommand("map", "Draw a point list or a data package as a map picture.");
    DescribeCommand(
        *command,
        "SOURCE is a package when it begins with a package header (its companion is read from\n"
        "beside it, as dump reads it), and a point list otherwise. The map is north up, east to\n"
        "the right, fitted to the points with a graticule; each point is a dot in its type's\n"
        "colour, counted in the legend. Points whose latitude or longitude the main record's\n"
        "24 bits do not hold (as check reports them) get a red ring where the device will put\n"
        "them. Up to 2000 points also show a tick per heading. --basemap draws the lines and\n"
        "polygon outlines of a vector file (countries, coasts, roads; the formats import reads)\n"
        "under them.",
        {"tarvelin-cli map points.txt points.png",
         "tarvelin-cli map dog.bin dog.pdf --width 1200 --height 1200 --basemap countries.gpkg",
         "tarvelin-cli map points.txt - --format svg > points.svg"});
    auto arguments = std::make_shared<MapArguments>();
    command->add_option("SOURCE", arguments->source, "the point list or the main package file")
        ->required();
    command
        ->add_option("OUT", arguments->out,
                     "the picture to write: .png, .svg or .pdf, by its extension; - for "
                     "standard output")
        ->required();
    command
        ->add_option("--format", arguments->format,
                     "png, svg or pdf (default: from OUT's extension)")
        ->check(CLI::IsMember({"png", "svg", "pdf"}));
    command->add_option("--width", arguments->width, "picture width in pixels (points for PDF)")
        ->capture_default_str()
        ->check(CLI::Range(kSmallestSide, kLargestSide));
    command->add_option("--height", arguments->height, "picture height in pixels (points for PDF)")
        ->capture_default_str()
        ->check(CLI::Range(kSmallestSide, kLargestSide));
    command->add_option("--basemap", arguments->basemap,
                        "a vector file whose lines and polygons are drawn under the points");
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Map(*arguments); });
}

}  // namespace tarvelin::cli
