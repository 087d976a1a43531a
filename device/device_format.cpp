/*
 * Recognises a package by its 512-byte header alone, names its two files and opens a reader that
 * does the remaining checks, through one stateless object that GpsDataFormat() hands to every
 * caller.
 */
#include "device/device_format.h"

#include <sys/stat.h>

#include <array>

#include "device/companion.h"
#include "device/record_layout.h"
#include "io/read_descriptor.h"

namespace tarvelin {

namespace {

class GpsData : public DeviceFormat {
  public:
    bool Sniff(const std::filesystem::path& path) const override {
        ReadDescriptor file;
        // Not a pipe or a device: sniffing must not consume what the job reads next.
        if (!file.Open(path) || !S_ISREG(file.Info().st_mode)) {
            return false;
        }
        std::array<std::uint8_t, kHeaderSize> header{};
        // A read may deliver less than was asked for, so the loop goes on until the whole header
        // is in; a count of 0 means the file ends sooner and is no package.
        for (std::size_t got = 0; got < header.size();) {
            const Result<std::size_t> read = file.Read(header.data() + got, header.size() - got);
            if (!read || *read == 0) {
                return false;
            }
            got += *read;
        }
        // CheckHeader returns the fault it found, so an empty result is the match.
        return !CheckHeader(header);
    }

    std::vector<std::filesystem::path> Files(const std::filesystem::path& path) const override {
        return {path, CompanionPath(path)};
    }

    Result<std::unique_ptr<PackageReader>> OpenReader(
        const std::filesystem::path& path) const override {
        auto reader = std::make_unique<PackageReader>();
        if (Status opened = reader->Open(path, CompanionPath(path)); !opened) {
            return opened;
        }
        return reader;
    }
};

}  // namespace

const DeviceFormat& GpsDataFormat() {
    static const GpsData format;
    return format;
}

}  // namespace tarvelin
