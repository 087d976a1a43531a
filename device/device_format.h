#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "device/package_reader.h"

namespace tarvelin {

// What the jobs and the front ends need of a device format, so that a second format could sit
// beside this one.
class DeviceFormat {
  public:
    virtual ~DeviceFormat() = default;
    // Whether `path` is a regular file that begins the way this format's packages do. Reads
    // the header at most; a file that cannot be read is no package.
    virtual bool Sniff(const std::filesystem::path& path) const = 0;
    // The files that make up the package at `path`, that path first.
    virtual std::vector<std::filesystem::path> Files(const std::filesystem::path& path) const = 0;
    // A failure names the file and the reason.
    virtual Result<std::unique_ptr<PackageReader>> OpenReader(
        const std::filesystem::path& path) const = 0;
};

// The 9-byte records and their "GpsData16Bit.bin" companion.
const DeviceFormat& GpsDataFormat();

}  // namespace tarvelin
