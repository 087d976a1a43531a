#include "mapping/held_points.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "mapping/cairo_handles.h"
#include "mapping/map_drawing.h"
#include "mapping/point_pick.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::TempDir;
using test::WriteFile;

const std::atomic<bool> kNeverStop{false};

// Load() takes the source over by move. A failure is recorded with EXPECT_ and returned as null,
// because ASSERT_ macros return no value and cannot be used in a function that must return one.
std::unique_ptr<HeldPoints> Hold(const std::filesystem::path& path) {
    Result<std::unique_ptr<MapSource>> source = OpenMapSource(path);
    EXPECT_TRUE(test::Succeeded(source.Failure()));
    if (!source) {
        return nullptr;
    }
    Result<std::unique_ptr<HeldPoints>> held = HeldPoints::Load(std::move(*source), kNeverStop);
    EXPECT_TRUE(test::Succeeded(held.Failure()));
    return held ? std::move(*held) : nullptr;
}

// The pixels of the map of `source` on an 800 x 500 image.
std::vector<unsigned char> Pixels(MapSource& source) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 500));
    CairoContext context(cairo_create(surface.get()));
    EXPECT_TRUE(test::Succeeded(
        DrawMap(context.get(), 800, 500, source, {.name = "points.txt"}).Failure()));
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    return {data, data + cairo_image_surface_get_stride(surface.get()) * 500};
}

// The remainders keep longitudes from 100 to below 140 and latitudes from -20 to 29. Point 41, for
// example, is "41,101.41,21,5,60,2,41".
std::string Points(int count) {
    std::string text = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n";
    for (int i = 0; i < count; ++i) {
        text += std::to_string(i) + "," + std::to_string(100 + i % 40) + "." +
                std::to_string(i % 97) + "," + std::to_string(-20 + i % 50) + ",";
        text += std::to_string(i % 12) + ",60," + std::to_string(i % 3) + "," +
                std::to_string(i % 360) + "\n";
    }
    return text;
}

// Drawn from what it holds, the map is the one drawn from the file: with the headings of a few
// points, and as the raster of many (some of them outside 24 bits).
TEST(HeldPointsTest, DrawsTheSameMapAsTheFile) {
    for (const int count : {40, 3000}) {
        TempDir dir;
        const auto path = dir / "points.txt";
        WriteFile(path, Points(count));
        const auto fromFile = OpenMapSource(path);
        ASSERT_TRUE(test::Succeeded(fromFile.Failure()));
        const auto held = Hold(path);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->Count(), static_cast<std::uint64_t>(count));
        EXPECT_TRUE(Pixels(**fromFile) == Pixels(*held)) << count << " points";
    }
}

// The pick is gathered with the dots, in the view the map was drawn in: each point is found
// at its own dot, by the number Read() gave it.
TEST(HeldPointsTest, PickFindsEachPointAtItsDot) {
    TempDir dir;
    const auto path = dir / "points.txt";
    WriteFile(path,
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,100,10,1,0,0,0\n2,300,20,1,0,0,0\n"
              "3,110,15,2,0,0,0\n4,120,20,3,0,0,0\n");
    const auto held = Hold(path);
    ASSERT_NE(held, nullptr);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 500));
    CairoContext context(cairo_create(surface.get()));
    const Result<DrawnMap> drawn =
        DrawMap(context.get(), 800, 500, *held, {.name = "points.txt", .pick = true});
    ASSERT_TRUE(test::Succeeded(drawn.Failure()));
    ASSERT_NE(drawn->pick, nullptr);
    const MapView& view = drawn->view;
    EXPECT_EQ(drawn->pick->Nearest(view.X(100), view.Y(10), 6), 0u);
    EXPECT_EQ(drawn->pick->Nearest(view.X(110), view.Y(15), 6), 2u);
    EXPECT_EQ(drawn->pick->Nearest(view.X(120), view.Y(20), 6), 3u);
    EXPECT_EQ(drawn->pick->Nearest(view.X(110), view.Y(19), 6), std::nullopt);
}

// The headings, ids and speeds are held while few enough points land on the map, however many
// lie outside the world; a package's records give theirs as the list's lines do.
TEST(HeldPointsTest, HoldsTheLabelsOfTheFewPointsOnTheMap) {
    TempDir dir;
    const auto list = dir / "points.txt";
    std::string text = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n42,113.9,22.5,3,65,2,90\n";
    for (std::uint64_t i = 0; i <= kVectorPoints; ++i) {
        text += "1,100,95,1,60,1,0\n";
    }
    WriteFile(list, text);
    const auto package = dir / "dog.bin";
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(package)));
    writer.WriteHeaders({2024, 2, 29});
    writer.Write(EncodeRecord(PointRow{"42", "22.5", "113.9", "65", "90", "3"}));
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
    for (const auto& path : {list, package}) {
        SCOPED_TRACE(path.filename().string());
        const auto held = Hold(path);
        ASSERT_NE(held, nullptr);
        bool first = true;
        ASSERT_TRUE(test::Succeeded(held->Read(MapDetail::kLabels, [&](const MapPoint& point) {
            if (std::exchange(first, false)) {
                EXPECT_EQ(point.id, 42);
                EXPECT_EQ(point.speed, 6);
                ASSERT_FALSE(point.halfAngles.empty());
                EXPECT_EQ(point.halfAngles[0], 45);
            }
        })));
    }
}

// Beyond that, the labels of a few points come from the file, only while it holds them as read.
TEST(HeldPointsTest, LooksUpTheLabelsOfAFewPointsInTheFile) {
    TempDir dir;
    const auto list = dir / "points.txt";
    WriteFile(list, "1,100,10,1,60,1,0\n42,113.9,22.5,3,65,2,90\n7,114.0,22.6,3,40,1,10\n");
    const auto held = Hold(list);
    ASSERT_NE(held, nullptr);
    const auto labels = held->Labels({1, 2}, kNeverStop);
    ASSERT_TRUE(test::Succeeded(labels.Failure()));
    ASSERT_EQ(labels->size(), 2u);
    EXPECT_EQ((*labels)[0].id, 42);
    EXPECT_EQ((*labels)[0].speed, 6);
    EXPECT_EQ((*labels)[0].headings, 2);
    EXPECT_EQ((*labels)[1].id, 7);
    WriteFile(list, "1,100,10,1,60,1,0\n42,113.8,22.5,3,65,2,90\n7,114.0,22.6,3,40,1,10\n");
    const auto changed = held->Labels({1, 2}, kNeverStop);
    ASSERT_TRUE(test::Succeeded(changed.Failure()));
    ASSERT_EQ(changed->size(), 1u);
    EXPECT_EQ((*changed)[0].id, 7);
}

TEST(HeldPointsTest, GivesUpOnceStopped) {
    TempDir dir;
    const auto path = dir / "points.txt";
    WriteFile(path, Points(10));
    const std::atomic<bool> stop{true};
    const auto loaded = HeldPoints::Load(std::move(*OpenMapSource(path)), stop);
    EXPECT_TRUE(!loaded && loaded.Failure().WasStopped());
    EXPECT_EQ(loaded.Failure().Message(), "");
    const auto held = Hold(path);
    // Loaded under kNeverStop so that there is something to read. `stop` is declared before `held`
    // and so destroyed after it, which keeps this pointer valid.
    held->StopOn(&stop);
    const Status read = held->Read(MapDetail::kTypes, [](const MapPoint&) {});
    EXPECT_TRUE(!read && read.WasStopped());
    EXPECT_EQ(read.Message(), "");
    const auto described = held->Describe(0, stop);
    EXPECT_TRUE(!described && described.Failure().WasStopped());
}

// A point is named by the number Read() gave it: its line with the fields it keeps from the
// lines before, or its record with the values the package holds.
TEST(HeldPointsTest, DescribesAPointAsTheFileHoldsIt) {
    TempDir dir;
    const auto list = dir / "points.txt";
    WriteFile(list, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,113.9,22.5,3,60,2,90\n\n7,114.25\n");
    const auto package = dir / "dog.bin";
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(package)));
    writer.WriteHeaders({2024, 2, 29});
    for (const char* id : {"1", "2"}) {
        // Latitude comes before longitude here, unlike in the list. The record holds coarser
        // values: speed 55 is described as 50, angle 271 as 270.
        writer.Write(EncodeRecord(PointRow{id, "-33.86785", "151.2093", "55", "271", "6"}));
    }
    ASSERT_TRUE(test::Succeeded(writer.Commit()));

    const struct {
        std::filesystem::path path;
        std::uint64_t ordinal;
        std::string text;
    } cases[] = {
        {list, 0, "line 2: IDX 1, LON 113.9, LAT 22.5, TYPE 3, SPEED 60, DIR 2, ANGLE 90"},
        {list, 1, "line 3: IDX 1, LON 113.9, LAT 22.5, TYPE 3, SPEED 60, DIR 2, ANGLE 90"},
        {list, 2, "line 4: IDX 7, LON 114.25, LAT 22.5, TYPE 3, SPEED 60, DIR 2, ANGLE 90"},
        {package, 1, "record 2: ID 2, LAT -33.86784, LON 151.20930, TYPE 6, SPEED 50, ANGLE 270"},
    };
    for (const auto& [path, ordinal, expected] : cases) {
        const auto described = Hold(path)->Describe(ordinal, kNeverStop);
        ASSERT_TRUE(test::Succeeded(described.Failure()));
        EXPECT_EQ(*described, expected);
    }
    // The list holds ordinals 0 to 2; asking past them is an error with a message, not a stop.
    const auto beyond = Hold(list)->Describe(3, kNeverStop);
    EXPECT_TRUE(!beyond && !beyond.Failure().WasStopped());
    EXPECT_NE(beyond.Failure().Message().find("points.txt: the file no longer holds this point"),
              std::string::npos)
        << beyond.Failure().Message();
}

// The point on top wins a cell; nothing farther than the radius is found.
TEST(PointPickTest, FindsTheNearestPointDrawnLast) {
    const MapView view = MapView::Showing(800, 500, {100, 10, 120, 30});
    PointPick pick(view);
    pick.Add(0, view.X(110), view.Y(20));
    pick.Add(1, view.X(110), view.Y(20));
    pick.Add(2, view.X(110.2), view.Y(20));
    EXPECT_EQ(pick.Nearest(view.X(110), view.Y(20), 6), 1u);
    EXPECT_EQ(pick.Nearest(view.X(110.2) + 2, view.Y(20), 6), 2u);
    EXPECT_EQ(pick.Nearest(view.X(110) + 40, view.Y(20) + 40, 6), std::nullopt);
    // Outside the plot: nothing to find, nothing kept.
    pick.Add(3, view.X(130), view.Y(20));
    EXPECT_EQ(pick.Nearest(view.PlotLeft() + view.PlotWidth() + 1, view.Y(20), 6), std::nullopt);
}

}  // namespace
}  // namespace tarvelin
