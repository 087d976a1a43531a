#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin::geodata {

// Features that gave no point, by kind, and the numbers of the first few: a feature's place in
// its layer, counted from 1, as every message of the import numbers features.
struct SkippedFeatures {
    std::uint64_t lines = 0;
    std::uint64_t polygons = 0;
    std::uint64_t empty = 0;  // no geometry, or an empty one
    std::uint64_t other = 0;
    std::vector<std::uint64_t> firstNumbers;

    std::uint64_t Total() const { return lines + polygons + empty + other; }
};

struct LayerPoints {
    std::string name;
    std::uint64_t points = 0;
};

struct ImportReport {
    bool pointList = false;           // the source was a point list, read as the jobs read it
    std::vector<LayerPoints> layers;  // the layers read, in order
    // The CRS the coordinates were read in, as DescribeCrs gives it (the first layer's).
    std::string crs;
    // The columns that took their default, described as "type 1", with "(3 of 10 points)" when
    // only some points did; empty when none did.
    std::vector<std::string> defaults;
    std::uint64_t points = 0;
    SkippedFeatures skipped;
    std::vector<std::string> warnings;  // GDAL's own
    // Why the source was read a second time with another driver; empty when it was not.
    std::string secondDriver;
    // What the list holds differently from the source, a warning each.
    std::vector<std::string> changes;
    // An OpenStreetMap extract's cameras: what was read and found, a line each, and a CSV row
    // per point (header row first). Both empty for any other source.
    std::vector<std::string> extractSummary;
    std::string extractRows;
};

inline constexpr std::size_t kSkippedIdsShown = 5;

// "2 lines, 1 polygon (features 4, 7, 9)", and with lines how --vertices would read them.
std::string DescribeSkipped(const SkippedFeatures& skipped);

// `12 points from layer "cameras"`, `7 points from layers "a" (2), "b" (5)` or
// `3 points from point list "old.csv"` or `19 points from OpenStreetMap extract "de.osm.pbf"`.
std::string PointsReadFrom(const ImportReport& report, const std::string& source);

}  // namespace tarvelin::geodata
