/*
 * Draws a point list or a data package as a picture or as a web page. The constructor binds the
 * command line's options to fields, so parsing has to finish before Run reads them. Run first
 * settles the output format and turns down options that do not go together, then checks what OUT
 * would replace, and only then reads the source. For a point list it starts the check on a second
 * thread, and the drawing asks that thread's verdicts point by point. The page and the picture
 * each have a writer of their own, and both paths end in Finish, which collects the check's count.
 */
#include <fmt/format.h>

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "cli/point_verdicts.h"
#include "cli/shell_word.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "device/device_format.h"
#include "geodata/basemap_input.h"
#include "io/output_place.h"
#include "jobs/point_list_check.h"
#include "mapping/fetched_tiles.h"
#include "mapping/map_file.h"
#include "mapping/map_source.h"
#include "mapping/world_basemap.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_server.h"
#include "tiles/tile_source.h"
#include "web_page/web_page.h"

namespace tarvelin::cli {

namespace {

constexpr int kDefaultWidth = 1600;
constexpr int kDefaultHeight = 900;
constexpr int kSmallestSide = 100;  // a thumbnail, without the legend and the title
constexpr int kLargestSide = 10000;
constexpr const char* kNoBasemap = "none";

// From --format when given, else from OUT's extension.
std::filesystem::path NamedFormat(const std::string& out, const std::string& format) {
    // With --format svg the result is "map.svg", a made-up name that is only looked at for its
    // extension; the map itself goes to out_. So Run can judge both cases by a path.
    return format.empty() ? std::filesystem::path(out) : std::filesystem::path("map." + format);
}

class MapCommand : public Command {
  public:
    explicit MapCommand(CLI::App& app);

  private:
    Status Run() override;
    // --attribution as given; none: the tiles' own.
    std::optional<std::string> Attribution() const {
        // Counting the option, rather than testing the text for emptiness, keeps --attribution ""
        // apart from no --attribution at all: the first gives an empty credit, the second nullopt.
        return attributionOption_->count() > 0 ? std::optional(attribution_) : std::nullopt;
    }
    // Says how many of the list's lines check flags, and where the map was written.
    Status Finish(std::future<Result<std::uint64_t>>& checking);

    std::string sourceName_;
    std::string out_;
    // Width and height reach only the picture writer; a web page is written without them.
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    // Empty when --basemap was not given, "none" for no basemap, otherwise a file to read. A file
    // that is itself called none has to be named with a folder, as ./none.
    std::string basemap_;
    std::string format_;
    // Empty without --tiles, otherwise a server's address or a file; tiles::NamesTileServer tells
    // the two apart.
    std::string tiles_;
    std::string attribution_;
    // Belongs to the CLI app, not to this object. The constructor sets it, so it is valid by the
    // time Attribution asks it for its count.
    CLI::Option* attributionOption_ = nullptr;
};

Status MapCommand::Run() {
    const std::filesystem::path named = NamedFormat(out_, format_);
    const std::optional<PictureFormat> format = PictureFormatOf(named);
    const bool page = IsWebPagePath(named);
    // Past this test a format is present whenever page is false. The picture branch relies on that
    // when it dereferences format.
    if (!format && !page) {
        return Status::Usage(messages::kMapFormatUnknown + out_);
    }
    // Stays empty for a picture, and for a page without --tiles.
    std::optional<tiles::TileServer> pageTiles;
    if (page) {
        if (!basemap_.empty() && basemap_ != kNoBasemap) {
            return Status::Usage(messages::kPageBasemapFile);
        }
        if (!tiles_.empty()) {
            if (!tiles::NamesTileServer(tiles_)) {
                return Status::Usage(messages::kPageTileFile);
            }
            // Parsed before any input is read, so a malformed address ends the command with
            // nothing written.
            Result<tiles::TileServer> server = tiles::ParseTileServer(tiles_, Attribution());
            if (!server) {
                return server.Failure();
            }
            pageTiles = std::move(*server);
        }
    }
    if (sourceName_ == kStandardStreamName) {
        // Fitting the map to the points takes a pass of its own before the drawing.
        return Status::Usage(messages::kMapSourceReadTwice);
    }
    // Whatever it holds, the source may be a package.
    std::vector<std::filesystem::path> inputs = GpsDataFormat().Files(sourceName_);
    if (!basemap_.empty()) {
        inputs.emplace_back(basemap_);
    }
    // A tile file is an input that OUT must not overwrite. A server's address names no file, so it
    // is left out of the list.
    if (!tiles_.empty() && !tiles::NamesTileServer(tiles_)) {
        inputs.emplace_back(tiles_);
    }
    // Comes before the source is read, so a refused OUT costs no reading and leaves the file there
    // as it was.
    if (Status free = CheckReplacing({{out_, page ? FileKind::kWebPage : FileKind::kPicture}},
                                     inputs, force_);
        !free) {
        return free;
    }
    const Result<PointInput> points = ReadPoints(sourceName_);
    if (!points) {
        return points.Failure();
    }
    const Result<std::unique_ptr<MapSource>> source = OpenMapSource(*points);
    if (!source) {
        return source.Failure();
    }
    // A list's lines that check would flag are said and ringed: drawn, they look like points.
    // Checked on a thread of its own while the map draws.
    PointVerdicts verdicts;
    // Must stay declared after points and verdicts. The future of std::async waits for its thread
    // when destroyed, and locals are destroyed in reverse order, so on each early return below the
    // thread ends before the objects it refers to are gone.
    std::future<Result<std::uint64_t>> checking;
    // For a package no check is started and checking stays invalid; the later valid() tests read
    // that as "no verdicts".
    if (!(*source)->HoldsRecords()) {
        // std::launch::async is needed: a deferred task would only start at get() in Finish, after
        // the drawing that waits for its verdicts, and the two would wait for each other.
        checking = std::async(std::launch::async, [&points, &verdicts] {
            // The drawing waits for the verdicts: they end, however the check does.
            struct Finishing {
                PointVerdicts& verdicts;
                // A destructor runs on a normal return, on a failed result and while an exception
                // unwinds, so Finish is called in each case.
                ~Finishing() { verdicts.Finish(); }
            } finishing{verdicts};
            // An exception thrown here does not end the program: the future stores it and rethrows
            // it from get().
            return FlagPoints(*points, [&verdicts](bool flagged) { verdicts.Add(flagged); });
        });
    }
    WorldBasemap world(WorldBasemap::InstalledFolder());
    std::vector<Polyline> basemap;
    // Only a picture gets past this test, since a page with a basemap file was turned down above.
    if (!basemap_.empty() && basemap_ != kNoBasemap) {
        std::string secondDriver;
        if (Status read =
                geodata::ReadBasemapInput(basemap_, basemap, source_.maxMemoryMb, secondDriver);
            !read) {
            return read;
        }
        if (!secondDriver.empty()) {
            PrintMessage(messages::kWarning + secondDriver);
        }
    }
    const std::string name = std::filesystem::path(sourceName_).filename().string();
    // Null only for --basemap none. With a basemap file the shipped world is still passed on, and
    // the file's lines are added to it. The pointer refers to the local world, which has to
    // outlive the writing.
    WorldBasemap* shipped = basemap_ == kNoBasemap ? nullptr : &world;
    // Left null for a package, which tells the writers that there are no verdicts to ask for.
    PointFlags flagged = nullptr;
    if (checking.valid()) {
        // Holds verdicts by reference, so it may be called only while this run's locals exist.
        flagged = [&verdicts](std::uint64_t ordinal) { return verdicts.Flagged(ordinal); };
    }
    if (page) {
        if (Status written = WriteWebPage(out_, **source, {name, flagged, shipped, pageTiles});
            !written) {
            return written;
        }
        return Finish(checking);
    }
    std::unique_ptr<tiles::TileSource> tileSource;
    if (!tiles_.empty()) {
        Result<std::unique_ptr<tiles::TileSource>> opened =
            tiles::OpenTileSource(tiles_, Attribution(), tiles::DefaultTileCacheFolder());
        if (!opened) {
            return opened.Failure();
        }
        tileSource = std::move(*opened);
    }
    // The bar ends before anything else is said.
    std::optional<ConsoleOutlets> fetching;
    // Refers to tileSource, and its callback to fetching, so both are declared before it and
    // destroyed after it.
    std::optional<FetchedTiles> fetched;
    if (tileSource != nullptr) {
        fetching.emplace(quiet_);
        fetched.emplace(*tileSource, [&](std::size_t came, std::size_t of) {
            // The call with nothing fetched yet announces the count and the source; later calls
            // only move the bar.
            if (came == 0) {
                fetching->SetStatus(fmt::format(messages::kMapFetchingTiles, CountText(of, "tile"),
                                                tileSource->Name()));
            }
            // Whole percent, rounded down: 13 of 40 tiles gives 1300 / 40 = 32. Multiplying first
            // matters, as 13 / 40 alone would be 0. The total must be at least 1.
            fetching->SetProgress(static_cast<int>(came * 100 / of));
        });
    }
    MapOptions options;
    // Turns the optional into a plain pointer, null when no tiles were asked for. The options hold
    // pointers to locals of this method and are good only for the call below.
    options.tiles = fetched ? &*fetched : nullptr;
    options.flagged = flagged;
    options.name = name;
    options.basemap = &basemap;
    options.world = shipped;
    if (Status written = WriteMapPicture(out_, *format, width_, height_, **source, options);
        !written) {
        return written;
    }
    // Ends the bar but keeps fetched, whose counts are read next. The fetch callback uses
    // fetching, so no tile may be fetched through it after this.
    fetching.reset();
    if (fetched && fetched->Missing() > 0) {
        PrintMessage(fmt::format(messages::kMapTilesMissing, fetched->Missing(), fetched->Wanted(),
                                 fetched->FirstFailure()));
    }
    // Asked only after the drawing, so that a warning that came up while tiles were fetched is
    // included.
    if (tileSource != nullptr && !tileSource->Warning().empty()) {
        PrintMessage(messages::kWarning + tileSource->Warning());
    }
    return Finish(checking);
}

// Called once the map is written. For a list it waits for the check to end.
Status MapCommand::Finish(std::future<Result<std::uint64_t>>& checking) {
    // A list the check could not read could not be drawn either: that failure was reported.
    if (checking.valid()) {
        // get() may be called only once, as it leaves the future invalid. A failed result and a
        // count of 0 both print nothing.
        if (const Result<std::uint64_t> lines = checking.get(); lines && *lines > 0) {
            PrintMessage(fmt::format(messages::kMapFlagged, CountText(*lines, "line"),
                                     QuotedText(sourceName_, ForeignBytes::kEscaped),
                                     ShellWord(sourceName_) + SourceOptionWords(source_)));
        }
    }
    // --quiet drops only this closing line; the warning about flagged lines above is printed all
    // the same.
    return quiet_ ? Status() : PrintCompletion(messages::kMapWrittenTo + out_ + "\n", out_);
}

// The options are bound to the fields by reference, so their defaults are the fields' initial
// values and parsing writes straight into them.
MapCommand::MapCommand(CLI::App& app)
    : Command(app, "map", "Draw a point list or a data package as a map picture or a web page.") {
    Describe(
        "SOURCE is a package when it begins with a package header (its companion is read from\n"
        "beside it, as dump reads it), and a point list otherwise. The map is north up, east to\n"
        "the right, fitted to the points and never beyond 90 degrees of latitude or 180 of\n"
        "longitude, with a graticule. A degree of longitude is drawn cos(the view's middle\n"
        "latitude) times as long as one of latitude, so shapes there keep their proportions.\n"
        "Land, coastlines and country borders come from Natural Earth, shipped with the\n"
        "program (1:110 m for views wider than 90 degrees of longitude, 1:10 m for those of\n"
        "10 or less, 1:50 m between). Each point is a dot in its type's colour and shape,\n"
        "counted in the legend. Points whose latitude or longitude the main record's 24 bits\n"
        "do not hold (as check reports them) get a thin red ring at their true place and a thin\n"
        "red cross where the device will put them, when that is in the world. A list's lines\n"
        "that check flags are ringed too, counted in the legend (\"flagged by check\"), and a\n"
        "warning on standard error says how many. A lone point's dot has an outline and a tick\n"
        "per heading; where points crowd, their dots and marks are smaller and the outlines and\n"
        "ticks fade, and a cell of 4 pixels holding more than 4 points is drawn as density ink,\n"
        "darker the more it holds (red for the warnings; the legend's \"points per cell\" gives\n"
        "the logarithmic scale). PNG is drawn at the pixels asked; SVG is sized in\n"
        "pixels; PDF at 96 pixels to the inch. In SVG and PDF up to 100000 points are vector\n"
        "shapes, more are a raster at the asked resolution. A small picture leaves out the\n"
        "degree labels, the title and the legend where they would not fit.\n"
        "--basemap FILE adds the lines and polygon outlines of a vector file (countries, coasts,\n"
        "roads; the formats import reads) over the land; --basemap none draws no basemap.\n"
        "--tiles draws street tiles under the points instead of the land, in Web Mercator: from\n"
        "an XYZ tile server (an http or https address with {z}, {x} and {y}), cached in\n"
        "$XDG_CACHE_HOME/tarvelin/tiles for as long as the server allows, or from an MBTiles\n"
        "file. A tile that cannot be had shows the coastlines, and a warning says how many;\n"
        "the map fails only when no tile could be had. Nothing is fetched without --tiles.\n"
        "OUT ending in .html (or --format html) is a web page that opens from disk in any\n"
        "browser, with no network: Leaflet, the points and the coastlines inline, a popup\n"
        "with each point's line number and fields, the types and the 24-bit warnings as\n"
        "layers to switch in the legend. Up to 200000 points are markers; beyond, the view\n"
        "shows their density until it holds no more than that many. With --tiles URL the\n"
        "page shows that server's tiles over the coastlines where the browser reaches it.\n" +
            JobPointsHelp(),
        {"tarvelin-cli map points.txt points.png",
         "tarvelin-cli map dog.bin dog.pdf --width 1200 --height 1200 --basemap countries.gpkg",
         "tarvelin-cli map points.txt - --format svg > points.svg",
         "tarvelin-cli map cameras.kml cameras.png", "tarvelin-cli map points.txt points.html",
         "tarvelin-cli map points.txt city.png --tiles "
         "'https://tile.openstreetmap.org/{z}/{x}/{y}.png'"});
    // Positional words are filled in the order they are added, so SOURCE has to come before OUT.
    Options()
        .add_option("SOURCE", sourceName_, "the point list or the main package file")
        ->required();
    Options()
        .add_option("OUT", out_,
                    "the picture to write: .png, .svg, .pdf or .html (a web page), by its "
                    "extension; - for standard output")
        ->required();
    // The match is exact, so PNG in capitals is turned down while parsing and Run sees one of
    // these four or an empty text.
    Options()
        .add_option("--format", format_, "png, svg, pdf or html (default: from OUT's extension)")
        ->check(CLI::IsMember({"png", "svg", "pdf", "html"}));
    // Both ends are allowed: 100 and 10000 pass, 99 is a usage error before Run starts.
    Options()
        .add_option("--width", width_, "picture width in pixels (PDF: 96 to the inch)")
        ->capture_default_str()
        ->check(CLI::Range(kSmallestSide, kLargestSide));
    Options()
        .add_option("--height", height_, "picture height in pixels (PDF: 96 to the inch)")
        ->capture_default_str()
        ->check(CLI::Range(kSmallestSide, kLargestSide));
    Options().add_option(
        "--basemap", basemap_,
        "a vector file whose lines and polygons are drawn under the points, or none");
    // Kept in a variable so that --attribution can name it as the option it depends on.
    CLI::Option* tiles =
        Options().add_option("--tiles", tiles_,
                             "street tiles under the points, in Web Mercator: an XYZ tile "
                             "server's http(s) address with {z}, {x} and {y}, or an MBTiles file");
    // Given without --tiles it fails the parse, because of needs(), so Run never meets a credit
    // without tiles.
    attributionOption_ =
        Options()
            .add_option("--attribution", attribution_,
                        "the tiles' credit, shown in the map's corner (default: the MBTiles "
                        "file's own; for OpenStreetMap's server \"© OpenStreetMap contributors\")")
            ->needs(tiles);
    AddSourceOptions(Options(), source_);
    AddForceFlag(Options(), force_);
}

}  // namespace

// The object must stay alive and in place until parsing and Execute are over, because the app's
// options refer to its fields.
std::unique_ptr<Command> MakeMapCommand(CLI::App& app) { return std::make_unique<MapCommand>(app); }

}  // namespace tarvelin::cli
