#include "core/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvelin {
namespace {

// The estimate is process-wide: every test starts and ends with it at rest.
class ProgressEstimateTest : public ::testing::Test {
  protected:
    void SetUp() override { estimate_.Finish(); }
    void TearDown() override { estimate_.Finish(); }

    std::vector<int> Steps(int count, int (ProgressEstimate::*step)()) {
        std::vector<int> positions;
        for (int i = 0; i < count; ++i) positions.push_back((estimate_.*step)());
        return positions;
    }

    int LastOf(int count, int (ProgressEstimate::*step)()) {
        int position = 0;
        for (int i = 0; i < count; ++i) position = (estimate_.*step)();
        return position;
    }

    ProgressEstimate& estimate_ = ProgressEstimate::Shared();
};

TEST_F(ProgressEstimateTest, ImportFillsHalfTheBarAtThirtyTwoBytesPerLine) {
    estimate_.Begin(320);
    EXPECT_EQ(Steps(10, &ProgressEstimate::StepImport),
              (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
}

TEST_F(ProgressEstimateTest, EarthFillsTheWholeBar) {
    estimate_.Begin(320);
    EXPECT_EQ(Steps(9, &ProgressEstimate::StepEarth),
              (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

// Clamping is the bar's business, not the estimate's.
TEST_F(ProgressEstimateTest, ShortLinesRunPastTheEnd) {
    estimate_.Begin(64);
    EXPECT_EQ(Steps(3, &ProgressEstimate::StepEarth), (std::vector<int>{50, 100, 150}));
    estimate_.Finish();
    estimate_.Begin(64);
    EXPECT_EQ(Steps(3, &ProgressEstimate::StepImport), (std::vector<int>{25, 50, 75}));
}

// Both sums are floats. A length of 2^25 + 1 becomes 2^25, which puts a quarter of the file at
// exactly 25; and at 2^29 adding 32 no longer changes the sum, so the bar stalls at the middle.
TEST_F(ProgressEstimateTest, CountsInSinglePrecision) {
    estimate_.Begin((1u << 25) + 1);
    EXPECT_EQ(LastOf(262144, &ProgressEstimate::StepEarth), 25);
    estimate_.Finish();

    estimate_.Begin(1u << 30);
    EXPECT_EQ(LastOf((1 << 24) + 400000, &ProgressEstimate::StepEarth), 50);
}

TEST_F(ProgressEstimateTest, KeepsTheLowThirtyTwoBitsOfTheLength) {
    estimate_.Begin((std::uint64_t{1} << 32) + 320);
    EXPECT_EQ(estimate_.StepEarth(), 10);
    estimate_.Finish();
    // 0xFFFFFFC0 is -64 as a signed 32-bit length.
    estimate_.Begin(0xFFFFFFC0u);
    EXPECT_EQ(estimate_.StepEarth(), -50);
}

TEST_F(ProgressEstimateTest, FinishRestartsTheCountButKeepsTheLength) {
    estimate_.Begin(320);
    Steps(4, &ProgressEstimate::StepEarth);
    estimate_.Finish();
    EXPECT_EQ(estimate_.StepEarth(), 10);
    EXPECT_EQ(estimate_.StepImport(), 10);
}

}  // namespace
}  // namespace tarvelin
