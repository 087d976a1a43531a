#include "mapping/map_source.h"

#include <algorithm>
#include <array>

#include "jobs/headings.h"
#include "jobs/input_file.h"
#include "jobs/package_format.h"
#include "jobs/package_reader.h"
#include "jobs/point_list.h"

namespace tarvelin {

namespace {

constexpr std::size_t kDateDigits = 8;

// Eight digits and 0xFF up to the end of the header block: no text file looks like that.
bool BeginsWithPackageHeader(const std::filesystem::path& path) {
    InputFile file;
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!file.Open(path) || file.Length() < kHeaderSize || !file.Read(header.data(), kHeaderSize)) {
        return false;
    }
    const auto digitsEnd = header.begin() + kDateDigits;
    return std::all_of(header.begin(), digitsEnd,
                       [](std::uint8_t byte) { return byte >= '0' && byte <= '9'; }) &&
           std::all_of(digitsEnd, header.end(), [](std::uint8_t byte) { return byte == 0xFF; });
}

class PointListSource : public MapSource {
  public:
    explicit PointListSource(std::filesystem::path path) : path_(std::move(path)) {}

    bool Read(MapDetail detail, const Visit& visit, std::string& error) override {
        PointFileReader reader;
        if (!reader.Open(path_, error)) {
            return false;
        }
        FieldSlots slots;
        HeadingList headings;
        std::array<std::uint8_t, 9> halfAngles{};
        std::string line;
        MapPoint point;
        while (reader.ReadLine(line)) {
            SplitLine(line, slots);
            if (IsHeaderLine(slots)) {
                continue;
            }
            point.lat = EncodeDegrees(slots[kLatit]);
            point.lon = EncodeDegrees(slots[kLonit]);
            if (detail != MapDetail::kPlaces) {
                point.type = EncodeType(slots[kType]);
            }
            if (detail == MapDetail::kHeadings) {
                // Each row's half angle exactly as the package would store it.
                ExpandHeadings(slots[kMode], slots[kAngle], headings);
                for (std::size_t i = 0; i < headings.size(); ++i) {
                    halfAngles[i] = EncodeFields({slots[kId], slots[kLatit], slots[kLonit],
                                                  slots[kSpeet], headings[i], slots[kType]})
                                        .halfAngle;
                }
                point.halfAngles = std::span(halfAngles.data(), headings.size());
            }
            visit(point);
        }
        if (reader.Failed()) {
            error = reader.Error();
            return false;
        }
        return true;
    }

  private:
    std::filesystem::path path_;
};

// Each record is a point of its own: a point of mode "0" stands as nine records in one place.
class PackageSource : public MapSource {
  public:
    PackageSource(std::filesystem::path path, std::string date)
        : path_(std::move(path)), date_(std::move(date)) {}

    bool Read(MapDetail detail, const Visit& visit, std::string& error) override {
        PackageReader reader;
        if (reader.Open(path_, CompanionPath(path_))) {
            PackageEntry entry;
            MapPoint point;
            while (reader.Next(entry)) {
                point.lat = entry.record.lat;
                point.lon = entry.record.lon;
                point.type = entry.record.type;
                if (detail == MapDetail::kHeadings) {
                    point.halfAngles = std::span(&entry.record.halfAngle, 1);
                }
                visit(point);
            }
        }
        if (reader.Failed()) {
            error = reader.Error();
            return false;
        }
        return true;
    }

    std::string Date() const override { return date_; }

  private:
    std::filesystem::path path_;
    std::string date_;
};

}  // namespace

std::unique_ptr<MapSource> OpenMapSource(const std::filesystem::path& path, std::string& error) {
    if (BeginsWithPackageHeader(path)) {
        PackageReader reader;
        if (!reader.Open(path, CompanionPath(path))) {
            error = reader.Error();
            return nullptr;
        }
        return std::make_unique<PackageSource>(path, reader.Date());
    }
    PointFileReader reader;
    if (!reader.Open(path, error)) {
        return nullptr;
    }
    return std::make_unique<PointListSource>(path);
}

}  // namespace tarvelin
