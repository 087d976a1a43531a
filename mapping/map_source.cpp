#include "mapping/map_source.h"

#include <array>

#include "core/decimal_value.h"
#include "core/headings.h"
#include "device/device_format.h"
#include "device/record_encoding.h"
#include "io/point_source.h"

namespace tarvelin {

namespace {

class PointListSource : public MapSource {
  public:
    explicit PointListSource(PointInput input) : input_(std::move(input)) {}

    bool Read(MapDetail detail, const Visit& visit, std::string& error) override {
        PointListFile reader;
        if (!input_.Open(reader, error)) {
            return false;
        }
        HeadingList headings;
        std::array<std::uint8_t, 9> halfAngles{};
        PointLine line;
        const FieldSlots& slots = line.slots;
        MapPoint point;
        while (reader.Next(line)) {
            if (line.IsHeader()) {
                continue;
            }
            point.lat = EncodeDegrees(DecimalValue(slots[kLatit]));
            point.lon = EncodeDegrees(DecimalValue(slots[kLonit]));
            if (detail != MapDetail::kPlaces) {
                point.type = EncodeType(DecimalValue(slots[kType]));
            }
            if (detail == MapDetail::kHeadings) {
                // Each row's half angle exactly as the package would store it.
                ExpandHeadings(slots[kMode], slots[kAngle], headings);
                for (std::size_t i = 0; i < headings.size(); ++i) {
                    halfAngles[i] = EncodeHalfAngle(DecimalValue(headings[i]));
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
    PointInput input_;
};

// Each record is a point of its own: a point of mode "0" stands as nine records in one place.
class PackageSource : public MapSource {
  public:
    PackageSource(std::filesystem::path path, std::string date)
        : path_(std::move(path)), date_(std::move(date)) {}

    bool Read(MapDetail detail, const Visit& visit, std::string& error) override {
        const std::unique_ptr<PackageReader> reader = GpsDataFormat().OpenReader(path_, error);
        if (!reader) {
            return false;
        }
        {
            PackageEntry entry;
            MapPoint point;
            while (reader->Next(entry)) {
                point.lat = entry.record.lat;
                point.lon = entry.record.lon;
                point.type = entry.record.type;
                if (detail == MapDetail::kHeadings) {
                    point.halfAngles = std::span(&entry.record.halfAngle, 1);
                }
                visit(point);
            }
        }
        if (reader->Failed()) {
            error = reader->Error();
            return false;
        }
        return true;
    }

    std::string Date() const override { return date_; }
    bool HoldsRecords() const override { return true; }

  private:
    std::filesystem::path path_;
    std::string date_;
};

}  // namespace

std::unique_ptr<MapSource> OpenMapSource(const PointInput& input, std::string& error) {
    const DeviceFormat& format = GpsDataFormat();
    if (!input.IsCopy() && format.Sniff(input.Path())) {
        const std::unique_ptr<PackageReader> reader = format.OpenReader(input.Path(), error);
        if (!reader) {
            return nullptr;
        }
        return std::make_unique<PackageSource>(input.Path(), reader->Date());
    }
    PointListFile reader;
    if (!input.Open(reader, error)) {
        return nullptr;
    }
    return std::make_unique<PointListSource>(input);
}

}  // namespace tarvelin
