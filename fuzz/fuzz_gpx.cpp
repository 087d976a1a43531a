// Arbitrary bytes as a GPX: the program's own reader either leaves the file to GDAL's driver,
// having written nothing, or gives exactly what the import gives through the driver: the same
// lines, the same report, or the same failure. Either way nothing appears beside the source.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "geodata/gpx_reader.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"
#include "geodata/vector_source.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::fuzz;

// All a read gives, as one text.
std::string Outcome(const Status& status, const geodata::KeptLines& sink,
                    const geodata::ImportReport& report) {
    if (!status) {
        return "failed: " + status.Message();
    }
    std::string text = sink.text + report.crs + "\n" + std::to_string(report.points) + "\n";
    for (const geodata::LayerPoints& layer : report.layers) {
        text += layer.name + " " + std::to_string(layer.points) + "\n";
    }
    for (const auto* list : {&report.defaults, &report.warnings, &report.changes}) {
        for (const std::string& line : *list) {
            text += line + "\n";
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = ScratchFolder() / "source.gpx";
    WriteBytes(source, {reinterpret_cast<const char*>(data), size});
    // Import gives the own reader only what GDAL would try its GPX driver on.
    if (!geodata::LeftToGpxDriver(source, {})) {
        return 0;
    }
    geodata::KeptLines own;
    geodata::ImportReport report;
    bool handedOver = false;
    const Status read = geodata::ReadGpxPoints(source, own, {}, report, handedOver);
    if (handedOver) {
        Require(!own.opened, "nothing is written before the file is left to GDAL");
    } else {
        geodata::ImportOptions throughGdal;
        throughGdal.drivers.ownReaders = false;
        geodata::KeptLines gdal;
        geodata::ImportReport gdalReport;
        const Status gdalRead = geodata::ReadPoints(source, gdal, throughGdal, gdalReport);
        const std::string ours = Outcome(read, own, report);
        const std::string theirs = Outcome(gdalRead, gdal, gdalReport);
        if (ours != theirs) {
            std::fprintf(stderr, "own reader:\n%s\nGDAL's driver:\n%s\n", ours.c_str(),
                         theirs.c_str());
        }
        Require(ours == theirs, "the own reader gives what GDAL's driver gives");
    }
    std::set<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        listing.insert(entry.path().filename().string());
    }
    Require(listing == std::set<std::string>{"source.gpx"}, "nothing is written beside the source");
    return 0;
}
