#include "mapping/map_source.h"

#include <array>
#include <optional>

#include "core/decimal_value.h"
#include "core/headings.h"
#include "core/number_text.h"
#include "device/device_format.h"
#include "device/record_encoding.h"
#include "point_list/point_source.h"

namespace tarvelin {

namespace {

std::string FieldsText(const FieldViews& slots) {
    std::string text;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        text.append(slot == 0 ? "" : ", ")
            .append(kSlots[slot].label)
            .append(" ")
            .append(slots[slot]);
    }
    return text;
}

std::string NoLongerHeld(const std::filesystem::path& path) {
    return path.string() + ": the file no longer holds this point; it was changed";
}

class PointListSource : public MapSource {
  public:
    explicit PointListSource(PointInput input) : input_(std::move(input)) {}

    Status Read(MapDetail detail, const Visit& visit) override {
        HeadingList headings;
        std::array<std::uint8_t, 9> halfAngles{};
        MapPoint point;
        return EachPoint(StopFlag(), [&](const PointLine& line) {
            const FieldViews& slots = line.slots;
            point.lat = EncodeDegrees(DecimalValue(slots[kLatit]));
            point.lon = EncodeDegrees(DecimalValue(slots[kLonit]));
            if (detail != MapDetail::kPlaces) {
                point.type = EncodeType(DecimalValue(slots[kType]));
            }
            if (detail >= MapDetail::kHeadings) {
                // Each row's half angle exactly as the package would store it.
                ExpandHeadings(slots[kMode], slots[kAngle], headings);
                for (std::size_t i = 0; i < headings.size(); ++i) {
                    halfAngles[i] = EncodeHalfAngle(DecimalValue(headings[i]));
                }
                point.halfAngles = std::span(halfAngles.data(), headings.size());
            }
            if (detail == MapDetail::kLabels) {
                point.id = EncodeId(DecimalValue(slots[kId]));
                point.speed = EncodeSpeed(DecimalValue(slots[kSpeet]));
            }
            visit(point);
            return true;
        });
    }

    Result<std::string> Describe(std::uint64_t ordinal, const std::atomic<bool>& stop) override {
        std::uint64_t seen = 0;
        std::optional<std::string> text;
        if (Status read = EachPoint(&stop,
                                    [&](const PointLine& line) {
                                        if (seen++ < ordinal) {
                                            return true;
                                        }
                                        // A GIS file's points have no lines of their own: they are
                                        // numbered.
                                        text =
                                            (input_.IsCopy() ? "point " + DecimalText(seen)
                                                             : "line " + DecimalText(line.number)) +
                                            ": " + FieldsText(line.slots);
                                        return false;
                                    });
            !read) {
            return read;
        }
        if (!text) {
            return Status::Error(NoLongerHeld(input_.Path()));
        }
        return std::move(*text);
    }

  private:
    // Every line but the headers, in order, until `each` returns false or `stop` is raised.
    Status EachPoint(const std::atomic<bool>* stop,
                     const std::function<bool(const PointLine&)>& each) const {
        PointListFile reader;
        if (Status opened = input_.Open(reader); !opened) {
            return opened;
        }
        PointLine line;
        for (std::uint64_t visited = 0; reader.Next(line);) {
            if (line.IsHeader()) {
                continue;
            }
            if (StopRaisedAt(visited++, stop)) {
                return Status::Stopped();
            }
            if (!each(line)) {
                return {};
            }
        }
        return reader.ReadStatus();
    }

    PointInput input_;
};

// Each record is a point of its own: a point of mode "0" stands as nine records in one place.
class PackageSource : public MapSource {
  public:
    PackageSource(std::filesystem::path path, std::string date)
        : path_(std::move(path)), date_(std::move(date)) {}

    Status Read(MapDetail detail, const Visit& visit) override {
        const Result<std::unique_ptr<PackageReader>> opened = GpsDataFormat().OpenReader(path_);
        if (!opened) {
            return opened.Failure();
        }
        PackageReader* reader = opened->get();
        PackageEntry entry;
        MapPoint point;
        while (reader->Next(entry)) {
            if (StopRaisedAt(entry.index, StopFlag())) {
                return Status::Stopped();
            }
            point.lat = entry.record.lat;
            point.lon = entry.record.lon;
            point.type = entry.record.type;
            if (detail >= MapDetail::kHeadings) {
                point.halfAngles = std::span(&entry.record.halfAngle, 1);
            }
            point.id = entry.record.id;
            point.speed = entry.record.speed;
            visit(point);
        }
        return reader->ReadStatus();
    }

    Result<std::string> Describe(std::uint64_t ordinal, const std::atomic<bool>& stop) override {
        const Result<std::unique_ptr<PackageReader>> opened = GpsDataFormat().OpenReader(path_);
        if (!opened) {
            return opened.Failure();
        }
        PackageReader* reader = opened->get();
        PackageEntry entry;
        while (reader->Next(entry)) {
            if (StopRaisedAt(entry.index, &stop)) {
                return Status::Stopped();
            }
            if (entry.index == ordinal) {
                const PackageRecord& record = entry.record;
                return "record " + DecimalText(entry.index + 1) + ": ID " +
                       DecimalText(std::int64_t{record.id}) + ", LAT " + DegreesText(record.lat) +
                       ", LON " + DegreesText(record.lon) + ", TYPE " +
                       DecimalText(std::uint64_t{record.type}) + ", SPEED " +
                       DecimalText(std::uint64_t{record.speed} * 10) + ", ANGLE " +
                       DecimalText(std::uint64_t{record.halfAngle} * 2);
            }
        }
        if (Status read = reader->ReadStatus(); !read) {
            return read;
        }
        return Status::Error(NoLongerHeld(path_));
    }

    std::string Date() const override { return date_; }
    bool HoldsRecords() const override { return true; }

  private:
    std::filesystem::path path_;
    std::string date_;
};

}  // namespace

Result<std::string> MapSource::Describe(std::uint64_t, const std::atomic<bool>&) {
    return Status::Error("this map source does not name its points");
}

Result<std::unique_ptr<MapSource>> OpenMapSource(const PointInput& input) {
    const DeviceFormat& format = GpsDataFormat();
    if (!input.IsCopy() && format.Sniff(input.Path())) {
        const Result<std::unique_ptr<PackageReader>> reader = format.OpenReader(input.Path());
        if (!reader) {
            return reader.Failure();
        }
        return std::unique_ptr<MapSource>(
            std::make_unique<PackageSource>(input.Path(), (*reader)->Date()));
    }
    PointListFile reader;
    if (Status opened = input.Open(reader); !opened) {
        return opened;
    }
    return std::unique_ptr<MapSource>(std::make_unique<PointListSource>(input));
}

}  // namespace tarvelin
