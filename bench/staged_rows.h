#pragma once

#include <string>
#include <string_view>

#include "core/headings.h"
#include "core/point_row.h"
#include "io/point_source.h"

namespace tarvelin::bench {

// Hands every row the packaging run stages from `reader`, in input order, to `put` as views that
// last until the call returns. False, with the reason in `error`, when reading failed.
template <typename Put>
bool EachStagedRow(PointSource& reader, std::string& error, Put put) {
    HeadingList headings;
    PointLine line;
    const FieldViews& slots = line.slots;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        ExpandHeadings(slots[kMode], slots[kAngle], headings);
        for (const std::string_view heading : headings) {
            put(PointRow{slots[kId], slots[kLatit], slots[kLonit], slots[kSpeet], heading,
                         slots[kType]});
        }
    }
    error = reader.Error();
    return !reader.Failed();
}

}  // namespace tarvelin::bench
