// Arbitrary bytes as an OpenStreetMap extract, PBF or XML by the first byte, through the camera
// reader: it either fails naming the file, or gives one point line per camera (ids 1 to n,
// seven fields, CR LF), a report row for each and the summary; it never crashes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_support.h"
#include "osm/camera_extract.h"

namespace {

using namespace tarvelin::fuzz;

std::uint64_t LinesOf(const std::string& text) {
    Require(text.empty() || text.ends_with("\r\n"), "every line ends in CR LF");
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// libosmium's PBF parser closes the descriptor of an uncompressed extract only when the parse
// succeeds; the program reads one extract per process, but this one reads millions.
void CloseLeftOpen(const std::filesystem::path& source) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == source) {
            ::close(std::stoi(entry.path().filename().string()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::filesystem::path source =
        ScratchFolder() / (data[0] % 2 == 0 ? "extract.osm.pbf" : "extract.osm");
    WriteBytes(source, bytes);
    const tarvelin::Result<tarvelin::osm::ExtractCameras> read =
        tarvelin::osm::ReadExtractCameras(source, {});
    CloseLeftOpen(source);
    if (!read) {
        Require(read.Failure().Message().starts_with("cannot read OpenStreetMap extract \"" +
                                                     source.string() + "\": "),
                "a failure names the file");
        return 0;
    }
    Require(LinesOf(read->lines) == read->points, "a line for each point");
    Require(LinesOf(read->reportRows) == read->points + 1, "a report row for each point");
    Require(read->summary.size() >= 2, "the summary says what was read and found");
    std::uint64_t id = 0;
    for (std::size_t start = 0; start < read->lines.size();) {
        const std::size_t end = read->lines.find("\r\n", start);
        const std::string line = read->lines.substr(start, end - start);
        Require(line.starts_with(std::to_string(++id) + ","), "ids from 1 in order");
        Require(std::count(line.begin(), line.end(), ',') == 6, "seven fields a line");
        start = end + 2;
    }
    return 0;
}
