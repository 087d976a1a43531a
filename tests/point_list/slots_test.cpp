#include "point_list/slots.h"

#include <gtest/gtest.h>

#include "point_list/point_list.h"

namespace tarvelin {
namespace {

// The header line an import writes is the one every list written so far begins with, and the
// jobs skip it.
TEST(SlotsTest, HeaderLineIsTheImportsAndReadsAsAHeader) {
    EXPECT_EQ(HeaderLine(), "IDX,X,Y,TYPE,SPEED,DirType,Direction");
    FieldViews slots;
    ASSERT_EQ(SplitLine(HeaderLine(), slots), kSlotCount);
    EXPECT_TRUE(IsHeaderLine(slots[kId]));
    for (const SlotNames& names : kSlots) {
        EXPECT_EQ(slots[names.slot], names.header);
    }
}

}  // namespace
}  // namespace tarvelin
