/*
 * Points are appended as records of ten fixed bytes and one byte per half angle, then read back in
 * the order they were added. Open() comes first, and Add() returns no status: a failed write is
 * reported when Read() finishes the file. Each Read() keeps its own offset from 0, so one pass
 * does not depend on where another stopped.
 */
#include "mapping/point_spill.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/file_io.h"

namespace tarvelin {

namespace {

// lat, lon (native order), type, the count of half angles, then the half angles.
constexpr std::size_t kFixed = 10;
constexpr std::size_t kLongest = kFixed + 255;
constexpr std::size_t kReadBytes = 1 << 16;

}  // namespace

Status PointSpill::Open() { return file_.Open("tarvelin-map"); }

void PointSpill::Add(const MapPoint& point) {
    unsigned char record[kLongest];
    // The count must fit its single byte and the record its buffer, so half angles past 255 are
    // dropped.
    const std::size_t angles = std::min<std::size_t>(point.halfAngles.size(), 255);
    std::memcpy(record, &point.lat, 4);
    std::memcpy(record + 4, &point.lon, 4);
    record[8] = point.type;
    record[9] = static_cast<unsigned char>(angles);
    std::copy_n(point.halfAngles.begin(), angles, record + kFixed);
    file_.Write(record, kFixed + angles);
}

Status PointSpill::Read(MapDetail detail, const Visit& visit) {
    if (Status written = file_.Finish(); !written) {
        return written;
    }
    std::vector<unsigned char> buffer(kReadBytes);
    std::size_t held = 0;  // bytes of a record that the last read cut, at the buffer's start
    MapPoint point;
    for (off_t offset = 0;;) {
        const ssize_t got =
            ::pread(file_.Descriptor(), buffer.data() + held, buffer.size() - held, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return FileFailure("Cannot read a temporary file in", file_.Folder(), errno);
        }
        if (got == 0) {
            break;
        }
        offset += got;
        const std::size_t end = held + static_cast<std::size_t>(got);
        std::size_t at = 0;
        // The first test guards the second, which reads the count at byte 9. A record with 3 half
        // angles takes 13 bytes; with 12 held, it waits for the next read.
        while (at + kFixed <= end && at + kFixed + buffer[at + 9] <= end) {
            std::memcpy(&point.lat, &buffer[at], 4);
            std::memcpy(&point.lon, &buffer[at + 4], 4);
            point.type = buffer[at + 8];
            const std::size_t angles = buffer[at + 9];
            // The span points into the buffer, which the next read overwrites, so a visitor must
            // copy any angles it keeps.
            point.halfAngles = detail == MapDetail::kHeadings
                                   ? std::span<const std::uint8_t>(&buffer[at + kFixed], angles)
                                   : std::span<const std::uint8_t>();
            visit(point);
            at += kFixed + angles;
        }
        // A cut record is under 265 bytes, so the buffer always has room for the next read and a
        // result of 0 can only mean the file's end.
        held = end - at;
        std::memmove(buffer.data(), buffer.data() + at, held);
    }
    return {};
}

}  // namespace tarvelin
