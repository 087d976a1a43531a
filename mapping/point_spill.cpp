/*
 * Keeps points as packed nine-byte records, gathered in a buffer and written to a temporary file a
 * bufferful at a time. Open() must succeed before points are added. Reading first writes out what
 * is still buffered and then reuses the same buffer, so the visitor must not add points to the
 * spill it is reading.
 */
#include "mapping/point_spill.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "io/file_io.h"

namespace tarvelin {

namespace {

constexpr std::size_t kRecord = 9;  // lat, lon (native order), type
constexpr std::size_t kBufferRecords = 8192;

}  // namespace

PointSpill::~PointSpill() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Status PointSpill::Open() {
    const Result<int> opened = OpenNamelessTemporary("tarvelin-map", folder_);
    if (!opened) {
        return opened.Failure();
    }
    fd_ = *opened;
    buffer_.reserve(kRecord * kBufferRecords);
    return {};
}

void PointSpill::Add(const MapPoint& point) {
    unsigned char record[kRecord];
    std::memcpy(record, &point.lat, 4);
    std::memcpy(record + 4, &point.lon, 4);
    record[8] = point.type;
    buffer_.insert(buffer_.end(), record, record + kRecord);
    if (buffer_.size() >= kRecord * kBufferRecords) {
        Flush();
    }
}

bool PointSpill::Flush() {
    if (writeErrno_ == 0 && !buffer_.empty()) {
        // The first write error stays for Read() to report, as Add() ignores the result. Later
        // records are dropped, so memory stays bounded.
        writeErrno_ = WriteAll(fd_, reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
    }
    buffer_.clear();
    return writeErrno_ == 0;
}

Status PointSpill::Read(MapDetail, const Visit& visit) {
    if (!Flush()) {
        return FileFailure("Cannot write a temporary file in", folder_, writeErrno_);
    }
    buffer_.resize(kRecord * kBufferRecords);
    MapPoint point;
    for (off_t offset = 0;;) {
        // Reads at an explicit offset, so a further pass starts from the beginning again.
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return FileFailure("Cannot read a temporary file in", folder_, errno);
        }
        if (got == 0) {
            break;
        }
        // Whole records only; a short read leaves the rest for the next one.
        const std::size_t whole = static_cast<std::size_t>(got) / kRecord * kRecord;
        // A tail shorter than a record would never move the offset, so the loop must end here.
        if (whole == 0) {
            break;
        }
        for (std::size_t at = 0; at < whole; at += kRecord) {
            std::memcpy(&point.lat, &buffer_[at], 4);
            std::memcpy(&point.lon, &buffer_[at + 4], 4);
            point.type = buffer_[at + 8];
            visit(point);
        }
        // After a read of 4096 bytes, 455 records are used and the next read starts at 4095.
        offset += static_cast<off_t>(whole);
    }
    buffer_.clear();
    return {};
}

}  // namespace tarvelin
