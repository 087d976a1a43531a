// Arbitrary bytes as a .kml file and a KMZ through the one-pass KML reader: it either hands the
// file over to GDAL's driver, having given no line, or gives exactly what the driver gives for
// it, a line for each point it reports. Either way nothing appears beside the sources.
#include <cpl_conv.h>

#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/gis_source.h"
#include "geodata/kml_points.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::fuzz;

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

// Reads `source` with the stream reader and, where it reads it through, with the driver.
void Compare(const std::filesystem::path& source) {
    geodata::KeptLines streamed;
    geodata::ImportReport report;
    const std::optional<Status> read = geodata::ReadKmlPoints(source, streamed, {}, report);
    Require(read.has_value() || !streamed.opened, "a file handed over gives no line");
    if (!read.has_value()) {
        return;
    }
    Require(read->Ok(), "a file read through is read without failure");
    Require(LineCount(streamed.text) == report.points + 1, "a line for each point");
    geodata::ImportOptions options;
    options.drivers.ownReaders = false;
    geodata::KeptLines driven;
    geodata::ImportReport driverReport;
    const Status driver = geodata::ReadPoints(source, driven, options, driverReport);
    Require(
        driver.Ok() && driven.text == streamed.text && Described(driverReport) == Described(report),
        "the lines and report the driver gives");
}

// A KMZ of the bytes as its one document.
void WriteKmz(const std::filesystem::path& kmz, std::string_view bytes) {
    void* zip = CPLCreateZip(kmz.c_str(), nullptr);
    Require(zip != nullptr && CPLCreateFileInZip(zip, "doc.kml", nullptr) == CE_None &&
                CPLWriteFileInZip(zip, bytes.data(), static_cast<int>(bytes.size())) == CE_None &&
                CPLCloseFileInZip(zip) == CE_None,
            "the KMZ is written");
    Require(CPLCloseZip(zip) == CE_None, "the KMZ is closed");
}

}  // namespace

// Each input as a .kml file and as the document of a KMZ, which the driver reads otherwise
// (no text rewritten, no schema of the root found).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path kml = ScratchFolder() / "source.kml";
    const std::filesystem::path kmz = ScratchFolder() / "source.kmz";
    WriteBytes(kml, bytes);
    WriteKmz(kmz, bytes);
    Compare(kml);
    Compare(kmz);
    Require(ScratchListing() == std::set<std::string>{"source.kml", "source.kmz"},
            "nothing is written beside the sources");
    return 0;
}
