// Arbitrary bytes as a point list through the Earth conversion, compared with a plain reading
// of the same bytes: one line per point line, fields re-arranged byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "jobs/earth_text.h"

namespace {

using namespace tarvelin::fuzz;

// The reference text, built from the fields as read, with no number parsed or reformatted. Seven
// fields 1,2,3,4,5,6,7 come out as "1-2-5-6-7(3,4)" and CR LF: the third and fourth go into the
// brackets at the end. No points give an empty string, so the Earth file must then be empty too.
std::string ExpectedEarth(std::string_view points) {
    std::string out;
    for (const auto& p : ReferencePoints(points)) {
        out += p[0] + "-" + p[1] + "-" + p[4] + "-" + p[5] + "-" + p[6] + "(" + p[2] + "," + p[3] +
               ")\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view points(reinterpret_cast<const char*>(data), size);
    const auto pointsPath = ScratchFolder() / "points.txt";
    const auto earthPath = ScratchFolder() / "earth.txt";
    WriteBytes(pointsPath, points);

    CollectingOutlets outlets;
    Require(tarvelin::ConvertToEarthText(pointsPath, earthPath, outlets), "the conversion failed");
    const std::string expected = ExpectedEarth(points);
    Require(ReadBytes(earthPath) == expected, "Earth text differs from the plain reading");
    // The whole list is compared, so a second warning, or one shown although points were found,
    // fails as well.
    Require(outlets.messages == (ReferencePoints(points).empty()
                                     ? std::vector<std::string>{NoPointWarning(pointsPath)}
                                     : std::vector<std::string>{}),
            "the conversion showed a message other than the warning of no point");
    Require(outlets.statuses.size() == 1 &&
                outlets.statuses[0] == "data ok!，fileName:" + earthPath.string(),
            "wrong status text");
    // Just the number of steps is checked here, not the positions they report.
    Require(outlets.positions.size() == ReferencePoints(points).size(),
            "one progress step per written line");
    return 0;
}
