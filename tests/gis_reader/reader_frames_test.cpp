#include "gis_reader/reader_frames.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelin::gis_reader {
namespace {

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
    broken.Append(std::string(1, 'L') + std::string(4, '\xff'));
    FrameKind kind{};
    std::string payload;
    EXPECT_FALSE(broken.Next(kind, payload));
    EXPECT_TRUE(broken.Broken());
}

}  // namespace
}  // namespace tarvelin::gis_reader
