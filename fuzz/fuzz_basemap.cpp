// Arbitrary bytes as a basemap of each allowed format: the reader either fails with a reason or
// gives lines of two points or more, and writes nothing beside the source.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/gis_source.h"
#include "geodata/basemap_lines.h"
#include "geodata/read_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvelin::fuzz;
    const auto source = WriteGisSource(data, size);
    std::vector<tarvelin::Polyline> lines;
    const tarvelin::Status read =
        tarvelin::geodata::ReadBasemapLines(source, lines, tarvelin::geodata::kDefaultMaxMemoryMb);
    if (read) {
        Require(!lines.empty(), "a basemap that was read has lines");
        for (const auto& line : lines) {
            Require(line.size() >= 2, "every line has two points or more");
        }
    } else {
        Require(!read.Message().empty(), "a failure gives its reason");
    }
    Require(ScratchListing() == std::set<std::string>{source.filename().string()},
            "nothing is written beside the source");
    return 0;
}
