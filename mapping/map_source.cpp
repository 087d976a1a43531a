/*
 * Reads a map's points from either a point list or a device package and hands them to a visitor in
 * one common form. OpenMapSource() picks the source; each Read() or Describe() then opens the
 * input afresh and walks it from the start, so no reader is kept between calls. Describe() finds a
 * point again by its place in that same order, which holds only while the file is unchanged. Both
 * kinds check the stop flag as they go and give a stopped status instead of a partial success.
 */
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

// Built from kSlots at compile time, in the same order, so that a label and a line's slot match by
// index.
constexpr std::array<std::string_view, kSlotCount> kSlotLabels = [] {
    std::array<std::string_view, kSlotCount> labels;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        labels[slot] = kSlots[slot].label;
    }
    return labels;
}();

constexpr std::array<std::string_view, 6> kRecordLabels = {"ID",   "LAT",   "LON",
                                                           "TYPE", "SPEED", "ANGLE"};

// A package record's values as the device reads them.
class RecordTexts {
  public:
    // The result refers to this object's own strings: it holds until the next call and no longer
    // than the object. A stored speed of 6 reads as 60, a half angle of 45 as 90, and the entry at
    // index 0 is numbered 1.
    const PointFields& Of(const PackageEntry& entry) {
        const PackageRecord& record = entry.record;
        texts_ = {DecimalText(std::int64_t{record.id}),
                  DegreesText(record.lat),
                  DegreesText(record.lon),
                  DecimalText(std::uint64_t{record.type}),
                  DecimalText(std::uint64_t{record.speed} * 10),
                  DecimalText(std::uint64_t{record.halfAngle} * 2)};
        // The views are set again on each call, since assigning the texts may move their
        // characters.
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            views_[i] = texts_[i];
        }
        fields_ = {"record", entry.index + 1, kRecordLabels, views_};
        return fields_;
    }

  private:
    std::array<std::string, kRecordLabels.size()> texts_;
    std::array<std::string_view, kRecordLabels.size()> views_;
    PointFields fields_;
};

std::string NoLongerHeld(const std::filesystem::path& path) {
    return path.string() + ": the file no longer holds this point; it was changed";
}

class PointListSource : public MapSource {
  public:
    explicit PointListSource(PointInput input) : input_(std::move(input)) {}

    Status Read(MapDetail detail, const Visit& visit) override {
        // These are reused for every line, and the point only refers to them. A visitor that wants
        // to keep half angles or fields must copy them before it returns.
        HeadingList headings;
        // Room for the nine rows that a point of mode "0" expands to.
        std::array<std::uint8_t, 9> halfAngles{};
        MapPoint point;
        PointFields fields;
        std::uint64_t seen = 0;
        return EachPoint(StopFlag(), [&](const PointLine& line) {
            ++seen;
            const FieldViews& slots = line.slots;
            point.lat = EncodeDegrees(DecimalValue(slots[kLatit]));
            point.lon = EncodeDegrees(DecimalValue(slots[kLonit]));
            // Higher details add to the lower ones; what the asked detail does not need is neither
            // decoded nor set.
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
            if (detail >= MapDetail::kLabels) {
                point.id = EncodeId(DecimalValue(slots[kId]));
                point.speed = EncodeSpeed(DecimalValue(slots[kSpeet]));
            }
            if (detail == MapDetail::kFields) {
                // `fields` lives outside the callback because the point carries its address into
                // the visit.
                fields = FieldsOf(line, seen);
                point.fields = &fields;
            }
            visit(point);
            return true;
        });
    }

    // `ordinal` counts from 0 and skips headers, as Read() does. For ordinal 2, two points are
    // passed over and the third is described, with `seen` at 3 by then. The text is made inside
    // the callback, while the line's slots still hold its values; returning false then ends the
    // reading without an error.
    Result<std::string> Describe(std::uint64_t ordinal, const std::atomic<bool>& stop) override {
        std::uint64_t seen = 0;
        std::optional<std::string> text;
        if (Status read = EachPoint(&stop,
                                    [&](const PointLine& line) {
                                        if (seen++ < ordinal) {
                                            return true;
                                        }
                                        text = DescriptionText(FieldsOf(line, seen));
                                        return false;
                                    });
            !read) {
            return read;
        }
        // The reading went well but ended before the ordinal was reached.
        if (!text) {
            return Status::Error(NoLongerHeld(input_.Path()));
        }
        return std::move(*text);
    }

  private:
    // `seen`: the line's place among the points, from 1.
    PointFields FieldsOf(const PointLine& line, std::uint64_t seen) const {
        // A GIS file's points have no lines of their own: they are numbered.
        return input_.IsCopy() ? PointFields{"point", seen, kSlotLabels, line.slots}
                               : PointFields{"line", line.number, kSlotLabels, line.slots};
    }

    // Every line but the headers, in order, until `each` returns false or `stop` is raised.
    Status EachPoint(const std::atomic<bool>* stop,
                     const std::function<bool(const PointLine&)>& each) const {
        PointListFile reader;
        if (Status opened = input_.Open(reader); !opened) {
            return opened;
        }
        PointLine line;
        // `visited` counts points, not lines, so headers do not advance the count given to the
        // stop check.
        for (std::uint64_t visited = 0; reader.Next(line);) {
            if (line.IsHeader()) {
                continue;
            }
            if (StopRaisedAt(visited++, stop)) {
                return Status::Stopped();
            }
            if (!each(line)) {
                // The callback's wish to end early is a success, unlike a raised stop.
                return {};
            }
        }
        // Next() gives false at a failure as well as at the end; the status tells them apart.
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
        // Borrowed: `opened` owns the reader and must stay alive through the loop.
        PackageReader* reader = opened->get();
        PackageEntry entry;
        MapPoint point;
        RecordTexts texts;
        while (reader->Next(entry)) {
            if (StopRaisedAt(entry.index, StopFlag())) {
                return Status::Stopped();
            }
            point.lat = entry.record.lat;
            point.lon = entry.record.lon;
            point.type = entry.record.type;
            if (detail >= MapDetail::kHeadings) {
                // A span of one, straight into `entry`, so the next Next() overwrites what it
                // shows.
                point.halfAngles = std::span(&entry.record.halfAngle, 1);
            }
            // Set at every detail, as the record already holds them and nothing needs decoding.
            point.id = entry.record.id;
            point.speed = entry.record.speed;
            if (detail == MapDetail::kFields) {
                point.fields = &texts.Of(entry);
            }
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
                RecordTexts texts;
                // DescriptionText() builds a string of its own, so the local texts may go when
                // this returns.
                return DescriptionText(texts.Of(entry));
            }
        }
        // A read error is reported first; only a package read to its end without the ordinal
        // counts as changed.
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

// Number 3 of unit "record" with ID 7 and TYPE 1 gives "record 3: ID 7, TYPE 1". There must be at
// least as many values as labels, since the labels set the loop's length.
std::string DescriptionText(const PointFields& fields) {
    std::string text = std::string(fields.unit) + " " + DecimalText(fields.number) + ": ";
    for (std::size_t i = 0; i < fields.labels.size(); ++i) {
        text.append(i == 0 ? "" : ", ")
            .append(fields.labels[i])
            .append(" ")
            .append(fields.values[i]);
    }
    return text;
}

// The fallback for a source that does not override it: asking for a description fails, while
// reading is unaffected.
Result<std::string> MapSource::Describe(std::uint64_t, const std::atomic<bool>&) {
    return Status::Error("this map source does not name its points");
}

Result<std::unique_ptr<MapSource>> OpenMapSource(const PointInput& input) {
    const DeviceFormat& format = GpsDataFormat();
    // A copy goes straight to the point list branch and is never sniffed as a package.
    if (!input.IsCopy() && format.Sniff(input.Path())) {
        const Result<std::unique_ptr<PackageReader>> reader = format.OpenReader(input.Path());
        if (!reader) {
            return reader.Failure();
        }
        // The reader served to show that the package opens and to give its date; it closes here,
        // and the source keeps just the path and the date.
        return std::unique_ptr<MapSource>(
            std::make_unique<PackageSource>(input.Path(), (*reader)->Date()));
    }
    // Opened only to report a failure now instead of at the first Read().
    PointListFile reader;
    if (Status opened = input.Open(reader); !opened) {
        return opened;
    }
    return std::unique_ptr<MapSource>(std::make_unique<PointListSource>(input));
}

}  // namespace tarvelin
