#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/status.h"
#include "device/record_layout.h"
#include "io/input_file.h"

namespace tarvelin {

// One record as a device finds it: the companion's full values and the main file's 24-bit
// latitude and longitude.
struct PackageEntry {
    std::uint64_t index = 0;
    PackageRecord record;
    std::uint32_t lat24 = 0;
    std::uint32_t lon24 = 0;
};

// Where a package departs from its layout: the file, the byte offset in it, and how.
struct LayoutFault {
    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::string what;
};

// Reads a main package file and its companion side by side and checks every byte of both
// against the layout the writer produces. The record count comes from the companion's length,
// which has no filler and so is never ambiguous; the main file must then have exactly the
// length for that count. Records stream one at a time; the trailers and the filler are checked
// after the last one. Reading stops at the first fault.
class PackageReader {
  public:
    // Checks both lengths and both headers. Fails on a layout fault or a read error. Once per
    // reader.
    Status Open(const std::filesystem::path& packagePath,
                const std::filesystem::path& companionPath);
    // The eight date digits of the headers.
    const std::string& Date() const { return date_; }
    std::uint64_t RecordCount() const { return count_; }
    // The next record, checked against its companion record and the group padding. After the
    // last record it checks the trailers and the filler and returns false.
    bool Next(PackageEntry& entry);
    // Failed when reading stopped on an error: it names the file and the reason, and for a
    // layout fault the offset.
    const Status& ReadStatus() const { return status_; }
    // Set when the layout is broken (also when the companion is another package's, which
    // ReadStatus() says in words of its own); empty when reading failed for another reason.
    const std::optional<LayoutFault>& Fault() const { return fault_; }

  private:
    bool ReadMainHeader();
    bool CheckLengths();
    bool ReadHeaders();
    bool CheckTrailer(InputFile& file, std::uint64_t trailerEnd);
    bool Read(InputFile& file, void* out, std::size_t size);
    bool Fail(const InputFile& file, std::uint64_t offset, std::string what);
    // The headers and lengths are whole, but tell another package than the main file's.
    bool NotItsCompanion(const InputFile& file, std::uint64_t offset, const std::string& shapes);

    InputFile main_;
    InputFile companion_;
    std::array<std::uint8_t, kHeaderSize> mainHeader_{};
    std::string date_;
    std::uint64_t count_ = 0;
    std::uint64_t next_ = 0;
    bool finished_ = false;
    std::optional<LayoutFault> fault_;
    // A main file whose length is a package's, for other records than the companion's.
    struct Foreign {
        std::uint64_t offset;
        std::uint64_t mainRecords;
    };
    std::optional<Foreign> foreign_;
    Status status_;
};

}  // namespace tarvelin
