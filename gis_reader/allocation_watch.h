#pragma once

#include <cstdint>

namespace tarvelin::gis_reader {

// Whether an allocation of this process has failed: a driver that runs out of memory may give
// any reason for what follows ("not recognized", a parse error without a word), so this is
// what the reader's failure is put down to.
bool AllocationFailed();

// Keeps the reader's data (its heap and private mappings, as the kernel counts them for
// RLIMIT_DATA) within `budgetMb` beyond what it holds now, with room for GDAL's own needs, so
// that a driver's reading stays bounded however it allocates. Not under the sanitizers, whose
// allocator maps far more than it hands out.
void LimitData(std::uint64_t budgetMb);

}  // namespace tarvelin::gis_reader
