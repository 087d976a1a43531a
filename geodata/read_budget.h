#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin::geodata {

// The memory reading a source may take, in MB, unless --max-memory says otherwise.
inline constexpr std::uint64_t kDefaultMaxMemoryMb = 1024;

// "needs about 4000 MB to read; the budget is 1024 MB (--max-memory)"
std::string OverBudget(std::uint64_t neededBytes, std::uint64_t budgetMb);

// Fails, naming `shown`, before GDAL's `driver` reads the local file `absolute`, when what the
// driver is known to take for a file of its size is more than `budgetMb`: the KML readers
// build the whole document (some 7 times the text and 640 bytes a placemark; 8 times a KMZ's
// text, by the sizes its entries declare), GeoJSON other than a feature collection is parsed
// whole (some 25 times), a GPX's track is held whole; the other drivers read a feature at a
// time.
Status CheckReadAppetite(const std::filesystem::path& absolute, const std::filesystem::path& shown,
                         const char* driver, std::uint64_t budgetMb);

// What the process took since the watch began, for a reading that grows feature by feature.
class MemoryWatch {
  public:
    explicit MemoryWatch(std::uint64_t budgetMb);
    // True once the memory taken exceeds the budget; looks only every few thousand calls.
    bool Exceeded();
    std::uint64_t Taken() const { return taken_; }

  private:
    std::uint64_t start_;
    std::uint64_t budget_;
    std::uint64_t taken_ = 0;
    unsigned calls_ = 0;
};

}  // namespace tarvelin::geodata
