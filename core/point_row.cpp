/*
 * Turns a staged row's six texts into numbers by position, in the order PointValues declares them.
 */
#include "core/point_row.h"

#include "core/decimal_value.h"

namespace tarvelin {

PointValues ParseRow(const PointRow& row) {
    return {DecimalValue(row.Id),    DecimalValue(row.Latit), DecimalValue(row.Lonit),
            DecimalValue(row.Speet), DecimalValue(row.Angle), DecimalValue(row.Type)};
}

}  // namespace tarvelin
