/*
 * Checks that AddPointRows turns the slots of one point into rows at the end of a RowBlock, one
 * row per heading. The same heading list and block serve successive calls, so headings left from
 * an earlier point must not show up in a later one.
 */
#include "jobs/import_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/headings.h"
#include "core/row_block.h"

namespace tarvelin {
namespace {

TEST(AddPointRowsTest, OneRowPerHeadingWithEachSlotInItsNamedField) {
    // Mode "0" ignores the angle, so the empty one here gives the same headings as the "90" in the
    // slots below.
    const std::vector<std::string> compass = ExpandHeadings("0", "");
    const FieldSlots twoWay{" 7", "113.12345", "22.54321 ", "3", "60", "2", "90"};
    const PointRow first{" 7", "22.54321 ", "113.12345", "60", "90", "3"};
    PointRow second = first;
    second.Angle = "270";
    HeadingList headings;
    RowBlock rows;
    AddPointRows(ViewsOf(twoWay), headings, rows);
    ASSERT_EQ(rows.Rows(), 2u);
    EXPECT_EQ(rows.Row(0), first);
    EXPECT_EQ(rows.Row(1), second);

    // Appended after the rows already there.
    FieldSlots everyWay = twoWay;
    everyWay[kMode] = "0";
    AddPointRows(ViewsOf(everyWay), headings, rows);
    ASSERT_EQ(rows.Rows(), 2 + compass.size());
    for (std::size_t i = 0; i < compass.size(); ++i) {
        PointRow expected = first;
        expected.Angle = compass[i];
        // The offset of 2 skips the rows of the first call.
        EXPECT_EQ(rows.Row(2 + i), expected);
    }

    // Refilled after Clear, a block that held more rows keeps none of them.
    FieldSlots oneWay = twoWay;
    oneWay[kMode] = "";
    rows.Clear();
    AddPointRows(ViewsOf(oneWay), headings, rows);
    ASSERT_EQ(rows.Rows(), 1u);
    EXPECT_EQ(rows.Row(0), first);
}

}  // namespace
}  // namespace tarvelin
