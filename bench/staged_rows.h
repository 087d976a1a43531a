#pragma once

#include <string>
#include <string_view>

#include "core/headings.h"
#include "core/point_row.h"
#include "io/point_list.h"

namespace tarvelin::bench {

// Hands every row the packaging run stages from `reader`, in input order, to `put` as views that
// last until the call returns. False, with the reason in `error`, when reading failed.
template <typename Put>
bool EachStagedRow(PointFileReader& reader, std::string& error, Put put) {
    FieldSlots slots;
    HeadingList headings;
    std::string line;
    while (reader.ReadLine(line)) {
        SplitLine(line, slots);
        if (IsHeaderLine(slots)) {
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
