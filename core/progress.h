#pragma once

#include <cstdint>

namespace tarvelin {

// Guesses how far a job has read through its input by assuming 32 bytes per line. The
// arithmetic is single precision on purpose: the bar's positions, stalls on huge inputs
// included, are part of what the job shows and stay the same from one release to the next.
// One estimate serves the whole process (ProgressEstimate::Shared()).
class ProgressEstimate {
  public:
    static ProgressEstimate& Shared();

    // Keeps the low 32 bits of the input's length.
    void Begin(std::uint64_t fileLength);
    // One line read by the import: a position for the range 0-50.
    int StepImport();
    // One line written by the Earth conversion: a position for the range 0-100.
    int StepEarth();
    void Finish();

  private:
    int Step(double scale);

    std::int32_t fileLength_ = 0;
    float accumulated_ = 0.0f;
    float total_ = 0.0f;
};

}  // namespace tarvelin
