/*
 * Writes each record to the main file and the companion in step and puts the pair in place as a
 * unit. Calls go in a fixed order: Check, Open, WriteHeaders, Write for each record, then Finish
 * and Place, or Commit for both; Abandon drops the pair instead. Check leaves the accepted path in
 * checked_, and Open() works from that. The bytes come from the same layout functions and
 * constants that PackageReader checks against, so the two sides have to change together.
 */
#include "device/package_writer.h"

#include <time.h>

#include <array>

#include "device/companion.h"
#include "device/device_format.h"
#include "io/file_io.h"
#include "io/file_set.h"
#include "io/output_place.h"

namespace tarvelin {

namespace {

static_assert(kTrailerSize <= kFillerBlockSize, "trailers are cut from the filler block");
const std::array<std::uint8_t, kFillerBlockSize> kFillBlock = [] {
    std::array<std::uint8_t, kFillerBlockSize> block{};
    block.fill(kFill);
    return block;
}();

// A comparison of text only: "a/../b/x" and "b/y" match, while links are not followed here.
bool InOneFolder(const std::filesystem::path& one, const std::filesystem::path& other) {
    return std::filesystem::absolute(one).lexically_normal().parent_path() ==
           std::filesystem::absolute(other).lexically_normal().parent_path();
}

}  // namespace

PackageDate Today() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
Status PackageWriter::Check(const std::filesystem::path& packagePath,
                            const std::vector<std::filesystem::path>& inputs) {
    // Cleared first, so that after a failed check Open() has no earlier path to fall back on.
    checked_.clear();
    if (Status separate = CheckCompanion(packagePath); !separate) {
        return separate;
    }
    if (Status free = CheckOutputs(GpsDataFormat().Files(packagePath), inputs); !free) {
        return free;
    }
    checked_ = packagePath;
    return {};
}

Status PackageWriter::Open(const std::filesystem::path& packagePath) {
    if (Status checked = Check(packagePath, {}); !checked) {
        return checked;
    }
    return Open();
}

Status PackageWriter::Open() {
    groupCounter_ = 0;
    if (checked_.empty()) {
        return Status::Error("Cannot write a package whose files were not checked");
    }
    const std::filesystem::path& packagePath = checked_;
    if (Status opened = main_.Open(packagePath); !opened) {
        return opened;
    }
    Status opened = companion_.Open(CompanionPath(packagePath));
    if (opened && !main_.Target().IsStream() && !companion_.Target().IsStream() &&
        !InOneFolder(main_.Target().path, companion_.Target().path)) {
        // The pair is placed by one record, which names its files in its own folder only.
        opened = Status::Error(PathError("Cannot write", packagePath,
                                         "it leads into another folder than its companion \"" +
                                             companion_.Target().path.string() + "\""));
    }
    if (!opened) {
        Abandon();
    }
    return opened;
}

void PackageWriter::WriteHeaders(const PackageDate& date) {
    const auto header = HeaderBlock(date);
    main_.Write(header.data(), header.size());
    companion_.Write(header.data(), header.size());
}

void PackageWriter::Write(const PackageRecord& record) {
    const auto mainBytes = MainRecordBytes(record);
    const auto companionBytes = CompanionRecordBytes(record);
    main_.Write(mainBytes.data(), mainBytes.size());
    companion_.Write(companionBytes.data(), companionBytes.size());
    // Only the main file is padded: 28 records of 9 bytes and 4 zeros fill 256 bytes. The counter
    // lives across calls, so Open() has to reset it for a new package.
    if (++groupCounter_ == kRecordsPerGroup) {
        groupCounter_ = 0;
        static constexpr std::uint8_t kPadding[kGroupPadding] = {};
        main_.Write(kPadding, sizeof kPadding);
    }
}

Status PackageWriter::Finish() {
    main_.Write(kFillBlock.data(), kTrailerSize);
    // Measured with the trailer already in, as MainFileLength does for the reader: 30 records make
    // 1298 bytes, below 2097152, so 1048576 bytes of filler follow.
    if (GetsFiller(main_.Size())) {
        for (std::size_t i = 0; i < kFillerBlocks; ++i) {
            main_.Write(kFillBlock.data(), kFillBlock.size());
        }
    }
    companion_.Write(kFillBlock.data(), kTrailerSize);
    Status finished = main_.Finish();
    if (finished) {
        finished = companion_.Finish();
    }
    if (!finished) {
        Abandon();
    }
    return finished;
}

Status PackageWriter::Place() {
    // A stream (a FIFO, a device, standard output) has already taken its bytes.
    FileSet set;
    for (OutputFile* file : {&main_, &companion_}) {
        if (!file->Target().IsStream()) {
            set.Add(file->TemporaryPath(), file->Target().path);
        }
    }
    Status placed = set.Place();
    // Once the commit is on record, CompleteCommit can finish it later from the temporary files,
    // so even a failed placing hands them over before Abandon() runs.
    if (placed || set.Recorded()) {
        main_.HandedOver();
        companion_.HandedOver();
    }
    if (!placed) {
        Abandon();
    }
    return placed;
}

// Open() also comes here when the companion failed to open, so OutputFile::Abandon has to accept a
// file that is not open.
void PackageWriter::Abandon() {
    main_.Abandon();
    companion_.Abandon();
}

}  // namespace tarvelin
