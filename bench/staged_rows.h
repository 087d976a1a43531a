#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/headings.h"
#include "core/point_row.h"
#include "core/status.h"
#include "point_list/point_source.h"

namespace tarvelin::bench {

// Hands every row the packaging run stages from `reader`, in input order, to `put` as views that
// last until the call returns. Fails, saying why, when reading failed.
template <typename Put>
Status EachStagedRow(PointListFile& reader, Put put) {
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
    return reader.ReadStatus();
}

// Prints the failure and gives the failed run's exit status.
inline int Failed(const Status& failure) {
    std::fprintf(stderr, "%s\n", failure.Message().c_str());
    return 1;
}

}  // namespace tarvelin::bench
