#pragma once

#include <string_view>

namespace tarvelin {

// One staged row by name: DemoTable's six texts where they already stand (a line's fields, a
// block's buffer, a column of the store), so the reader, the store and the encoder agree on
// each value without copying it. Angle is one heading of the point (see ExpandHeadings).
struct PointRow {
    std::string_view Id;
    std::string_view Latit;
    std::string_view Lonit;
    std::string_view Speet;
    std::string_view Angle;
    std::string_view Type;

    bool operator==(const PointRow&) const = default;
};

// A row's numbers, each text read once with DecimalValue.
struct PointValues {
    double id = 0;
    double latit = 0;
    double lonit = 0;
    double speet = 0;
    double angle = 0;
    double type = 0;
};

PointValues ParseRow(const PointRow& row);

}  // namespace tarvelin
