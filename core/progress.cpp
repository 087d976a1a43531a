#include "core/progress.h"

#include "core/decimal_value.h"

namespace tarvelin {

ProgressEstimate& ProgressEstimate::Shared() {
    static ProgressEstimate estimate;
    return estimate;
}

void ProgressEstimate::Begin(std::uint64_t fileLength) {
    fileLength_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(fileLength));
}

int ProgressEstimate::StepImport() { return Step(50.0); }

int ProgressEstimate::StepEarth() { return Step(100.0); }

void ProgressEstimate::Finish() {
    accumulated_ = 0.0f;
    total_ = 0.0f;
}

int ProgressEstimate::Step(double scale) {
    accumulated_ += 32.0f;
    total_ = static_cast<float>(fileLength_);
    const double total = total_;
    const double accumulated = accumulated_;
    // An empty total (a pipe, or a file that grew) divides by zero; Trunc saturates it.
    return Trunc(scale - (total - accumulated) / total * scale);
}

}  // namespace tarvelin
