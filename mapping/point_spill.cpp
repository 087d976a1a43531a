#include "mapping/point_spill.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/file_io.h"

namespace tarvelin {

namespace {

constexpr std::size_t kRecord = 9;  // lat, lon (native order), type
constexpr std::size_t kReadRecords = 8192;

}  // namespace

Status PointSpill::Open() { return file_.Open("tarvelin-map"); }

void PointSpill::Add(const MapPoint& point) {
    unsigned char record[kRecord];
    std::memcpy(record, &point.lat, 4);
    std::memcpy(record + 4, &point.lon, 4);
    record[8] = point.type;
    file_.Write(record, kRecord);
}

Status PointSpill::Read(MapDetail, const Visit& visit) {
    if (Status written = file_.Finish(); !written) {
        return written;
    }
    std::vector<unsigned char> buffer(kRecord * kReadRecords);
    MapPoint point;
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file_.Descriptor(), buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return FileFailure("Cannot read a temporary file in", file_.Folder(), errno);
        }
        if (got == 0) {
            break;
        }
        // Whole records only; a short read leaves the rest for the next one.
        const std::size_t whole = static_cast<std::size_t>(got) / kRecord * kRecord;
        if (whole == 0) {
            break;
        }
        for (std::size_t at = 0; at < whole; at += kRecord) {
            std::memcpy(&point.lat, &buffer[at], 4);
            std::memcpy(&point.lon, &buffer[at + 4], 4);
            point.type = buffer[at + 8];
            visit(point);
        }
        offset += static_cast<off_t>(whole);
    }
    return {};
}

}  // namespace tarvelin
