// Arbitrary bytes as a .kml file through the one-pass KML reader: it either hands the file over
// to GDAL's driver, having given no line, or gives exactly what the driver gives for it, a line
// for each point it reports. Either way nothing appears beside the source.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/gis_source.h"
#include "geodata/kml_points.h"
#include "geodata/point_import.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::fuzz;

class Lines : public geodata::ListSink {
  public:
    Status Open() override {
        opened = true;
        return {};
    }
    void Write(std::string_view lines) override { text.append(lines); }
    Status Commit() override { return {}; }

    std::string text;
    bool opened = false;
};

std::string Described(const geodata::ImportReport& report) {
    std::string text = std::to_string(report.points) + " " + report.crs;
    for (const geodata::LayerPoints& layer : report.layers) {
        text += " [" + layer.name + "] " + std::to_string(layer.points);
    }
    for (const auto* lines : {&report.defaults, &report.warnings, &report.changes}) {
        for (const std::string& line : *lines) {
            text += "\n" + line;
        }
    }
    return text;
}

std::size_t LineCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
         at = text.find("\r\n", at + 2)) {
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path source = ScratchFolder() / "source.kml";
    WriteBytes(source, std::string_view(reinterpret_cast<const char*>(data), size));
    Lines streamed;
    geodata::ImportReport report;
    const std::optional<Status> read = geodata::ReadKmlPoints(source, streamed, {}, report);
    Require(read.has_value() || !streamed.opened, "a file handed over gives no line");
    if (read.has_value()) {
        Require(read->Ok(), "a file read through is read without failure");
        Require(LineCount(streamed.text) == report.points + 1, "a line for each point");
        geodata::ImportOptions options;
        options.drivers.ownReaders = false;
        Lines driven;
        geodata::ImportReport driverReport;
        const Status driver = geodata::ReadPoints(source, driven, options, driverReport);
        Require(driver.Ok() && driven.text == streamed.text &&
                    Described(driverReport) == Described(report),
                "the lines and report the driver gives");
    }
    Require(ScratchListing() == std::set<std::string>{"source.kml"},
            "nothing is written beside the source");
    return 0;
}
