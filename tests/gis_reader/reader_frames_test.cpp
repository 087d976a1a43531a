/*
 * Checks the bytes in which the reader sends its results: a payload is built, taken apart again
 * and compared, then damaged to see it refused. Result payloads carry a Status with an
 * ImportReport. Frames put a kind and a length around a payload, and FrameSplitter finds them
 * again in a stream that breaks anywhere. Polygons may need several payloads, with a BasemapPlace
 * keeping the position between calls.
 */
#include "gis_reader/reader_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelin::gis_reader {
namespace {

// The fields are filled with values that differ from the defaults, and the four skip counts differ
// from each other, so a field dropped or swapped on the way shows. The empty warning must survive
// as an entry of its own.
geodata::ImportReport FullReport() {
    geodata::ImportReport report;
    report.pointList = true;
    report.layers = {{"waypoints", 2}, {"track_points", 3}};
    report.crs = "WGS 84 (EPSG:4326)";
    report.defaults = {"type 1", "speed 0 (2 of 5 points)"};
    report.points = 5;
    report.skipped = {1, 2, 3, 4, {7, 9}};
    report.warnings = {"a warning", ""};
    report.changes = {"2 ids replaced"};
    return report;
}

// What the reader sends comes back whole; a payload cut short anywhere, or with bytes to spare,
// is refused, as one from a reader gone wrong must be.
TEST(ReaderFrames, AResultComesBackWholeAndACutOneIsRefused) {
    const std::string payload = ResultPayload(Status::Usage("no such layer"), FullReport());
    Status outcome;
    geodata::ImportReport report;
    ASSERT_TRUE(ParseResult(payload, outcome, report));
    EXPECT_EQ(outcome.Kind(), MessageKind::kUsage);
    EXPECT_EQ(outcome.Message(), "no such layer");
    const geodata::ImportReport full = FullReport();
    EXPECT_EQ(report.pointList, full.pointList);
    ASSERT_EQ(report.layers.size(), 2U);
    EXPECT_EQ(report.layers[1].name, "track_points");
    EXPECT_EQ(report.layers[1].points, 3U);
    EXPECT_EQ(report.crs, full.crs);
    EXPECT_EQ(report.defaults, full.defaults);
    EXPECT_EQ(report.points, 5U);
    EXPECT_EQ(report.skipped.other, 4U);
    EXPECT_EQ(report.skipped.firstNumbers, full.skipped.firstNumbers);
    EXPECT_EQ(report.warnings, full.warnings);
    EXPECT_EQ(report.changes, full.changes);

    ASSERT_TRUE(ParseResult(ResultPayload(Status::Stopped(), {}), outcome, report));
    EXPECT_TRUE(outcome.WasStopped());
    // Each shorter length is tried, from the empty payload to one byte missing.
    for (std::size_t size = 0; size < payload.size(); ++size) {
        EXPECT_FALSE(ParseResult(payload.substr(0, size), outcome, report)) << size;
    }
    EXPECT_FALSE(ParseResult(payload + '\0', outcome, report));
}

TEST(ReaderFrames, FramesAreCutWhereverTheBytesBreak) {
    const std::string bytes = Frame(FrameKind::kReading, "LIBKML") + Frame(FrameKind::kLines, "") +
                              Frame(FrameKind::kProgress, ProgressPayload(42));
    FrameSplitter frames;
    std::string seen;
    // One byte at a time puts a break at every possible place, inside the lengths too. The frame
    // with the empty payload must still come out, as the L between the bars.
    for (const char byte : bytes) {
        frames.Append(std::string_view(&byte, 1));
        FrameKind kind{};
        std::string payload;
        while (frames.Next(kind, payload)) {
            seen += static_cast<char>(kind) + payload + "|";
        }
    }
    EXPECT_EQ(seen, "DLIBKML|L|P" + ProgressPayload(42) + "|");
    EXPECT_FALSE(frames.Pending());

    // A length beyond any frame breaks the stream.
    FrameSplitter broken;
    // Four 0xff bytes read as 4294967295 in either byte order. Next returns false here as it does
    // when it waits for more bytes, so only Broken tells the two apart.
    broken.Append(std::string(1, 'L') + std::string(4, '\xff'));
    FrameKind kind{};
    std::string payload;
    EXPECT_FALSE(broken.Next(kind, payload));
    EXPECT_TRUE(broken.Broken());
}

// Polygons cross in payloads of any size, a ring cut where one fills up, each polygon's rings
// together; a first ring that begins no polygon is refused, and a basemap takes no polygons.
TEST(ReaderFrames, PolygonsCrossWholeInPayloadsOfAnySize) {
    geodata::PolygonRings sent;
    sent.rings = {{{0, 0}, {1, 0}, {1, 1}, {0, 0}},
                  {{0.2, 0.2}, {0.4, 0.2}, {0.2, 0.4}, {0.2, 0.2}},
                  {},
                  {{5, 5}, {6, 5}, {6, 6}, {5, 5}}};
    // Rings 0 to 2 make up the first polygon, the empty one included, and ring 3 is the second.
    sent.firsts = {0, 3};
    // A budget of 0 must still move forward with each payload, three points cut the rings of four,
    // and 1 << 20 bytes is far more than these 12 points need.
    for (const std::size_t bytes : {std::size_t{0}, sizeof(LonLat) * 3, std::size_t{1} << 20}) {
        geodata::PolygonRings received;
        std::size_t payloads = 0;
        // PolygonsPayload moves `from` on, which is what ends this loop, and ParsePolygons adds to
        // what `received` already holds.
        for (BasemapPlace from; from.line < sent.rings.size(); ++payloads) {
            ASSERT_TRUE(ParsePolygons(PolygonsPayload(sent, from, bytes), received)) << bytes;
        }
        EXPECT_EQ(received.firsts, sent.firsts) << bytes;
        ASSERT_EQ(received.rings.size(), sent.rings.size()) << bytes;
        for (std::size_t ring = 0; ring < sent.rings.size(); ++ring) {
            ASSERT_EQ(received.rings[ring].size(), sent.rings[ring].size()) << ring;
            for (std::size_t i = 0; i < sent.rings[ring].size(); ++i) {
                EXPECT_EQ(received.rings[ring][i].lon, sent.rings[ring][i].lon);
                EXPECT_EQ(received.rings[ring][i].lat, sent.rings[ring][i].lat);
            }
        }
        EXPECT_GT(payloads, bytes == 0 ? 4U : 0U) << bytes;
    }

    geodata::PolygonRings holeFirst = sent;
    // Ring 0 now comes before the first polygon begins.
    holeFirst.firsts = {1};
    BasemapPlace from;
    const std::string payload = PolygonsPayload(holeFirst, from, std::size_t{1} << 20);
    geodata::PolygonRings received;
    EXPECT_FALSE(ParsePolygons(payload, received));
    std::vector<Polyline> lines;
    // The call above moved the place forward, so it is set back to send the polygons from their
    // first ring.
    from = {};
    EXPECT_FALSE(ParseBasemap(PolygonsPayload(sent, from, std::size_t{1} << 20), lines));
}

}  // namespace
}  // namespace tarvelin::gis_reader
