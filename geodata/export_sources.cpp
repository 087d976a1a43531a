#include "geodata/export_sources.h"

#include <algorithm>
#include <cmath>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/device_format.h"
#include "geodata/feature_sink.h"
#include "geodata/held_position.h"
#include "geodata/list_texts.h"
#include "geodata/percent_progress.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

namespace fs = std::filesystem;

namespace {

const std::vector<FieldSpec> kPackageFields = {
    {"index", FieldType::kInteger64},
    {"latitude", FieldType::kReal},
    {"longitude", FieldType::kReal},
    {"heading", FieldType::kInteger},
    {"speed", FieldType::kInteger},
    {"type", FieldType::kInteger},
    {"id", FieldType::kInteger},
    {"dirtype", FieldType::kText},
    {kSlots[kLonit].field.data(), FieldType::kText, 24},
    {kSlots[kLatit].field.data(), FieldType::kText, 24},
};

// A DBF's widest text field.
constexpr std::size_t kMaxDbfWidth = 254;
// The width of an extra field where the driver wants one: the callers' texts are short.
constexpr int kExtraWidth = 32;

// A GIS file's lines are its import's, so its points are told by their number instead.
std::string PointWhere(const PointInput& source, const PointLine& line, std::uint64_t point) {
    const std::string file = " of \"" + source.Path().string() + "\"";
    return source.IsCopy() ? "point " + DecimalText(point) + file
                           : "line " + DecimalText(line.number) + file;
}

// One text field per slot. Where the driver wants widths, each is the widest stored text of
// its slot, found in a first pass over the list.
Status PointListFields(const PointInput& source, const DriverStyle& style,
                       const std::string& format, std::vector<FieldSpec>& specs) {
    specs.clear();
    for (const SlotNames& names : kSlots) {
        specs.push_back({names.field.data(), FieldType::kText, style.fixedWidth ? 1 : 0});
    }
    if (!style.fixedWidth) {
        return {};
    }
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    PointLine line;
    std::uint64_t point = 0;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        ++point;
        for (std::size_t slot = 0; slot < line.slots.size(); ++slot) {
            const std::size_t width = StoredText(line.slots[slot]).size();
            if (width > kMaxDbfWidth) {
                return Status::Error("The " + std::string(kSlots[slot].field) + " text of " +
                                     PointWhere(source, line, point) + " is " +
                                     DecimalText(std::uint64_t{width}) + " bytes long; " + format +
                                     " holds at most " + DecimalText(std::uint64_t{kMaxDbfWidth}));
            }
            specs[slot].width = std::max(specs[slot].width, static_cast<int>(width));
        }
    }
    return reader.ReadStatus();
}

}  // namespace

// Every slot's text as the list holds it, stored so that the import gives it back; the
// geometry at the coordinates' values, where the format holds them.
Status WritePointList(const PointInput& source, FeatureWriter& writer, const DriverStyle& style,
                      const std::function<void(int)>& onProgress, const ExtraFields& extra,
                      ExportReport& report) {
    PointListFile reader;
    FeatureSink sink(writer);
    std::vector<FieldSpec> specs;
    Status status = PointListFields(source, style, report.driver, specs);
    for (const std::string& name : extra.names) {
        specs.push_back({name.c_str(), FieldType::kText, style.fixedWidth ? kExtraWidth : 0});
    }
    std::vector<std::string> extraValues;
    if (status) {
        status = source.Open(reader);
    }
    if (status) {
        status = sink.Init(specs, style);
    }
    if (!status) {
        return status;
    }
    HeldPosition held(style.geographicOnly);
    PercentProgress progress(onProgress, reader.Length());
    PointLine line;
    const FieldViews& slots = line.slots;
    std::uint64_t point = 0;
    while (reader.Next(line)) {
        progress.Done(reader.BytesRead());
        if (line.IsHeader()) {
            continue;
        }
        const std::string where = PointWhere(source, line, ++point);
        if (!extra.names.empty()) {
            extra.values(point - 1, extraValues);
            // The caller's own texts, not a list's to give back: an empty one is no value.
            for (std::size_t field = 0; field < extra.names.size(); ++field) {
                const std::size_t spec = kSlotCount + field;
                if (extraValues[field].empty()) {
                    sink.Unset(spec);
                } else {
                    sink.SetText(spec, extraValues[field]);
                }
            }
        }
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (const std::string trouble = TextTrouble(slots[slot], style, report.driver);
                !trouble.empty()) {
                return Status::Error("The " + std::string(kSlots[slot].field) + " text of " +
                                     where + " " + trouble);
            }
            // The type is GPX's own element, a text.
            const bool typed = style.typedExtensions && slot != kType;
            if (slot != kLonit && slot != kLatit) {
                sink.SetText(slot, slots[slot], typed);
            }
        }
        if (sink.Named()) {
            std::string name;
            for (const Slot slot : {kType, kSpeet, kMode, kAngle}) {
                name.append(slot == kType ? "" : ", ")
                    .append(kSlots[slot].gisName)
                    .append(" ")
                    .append(slots[slot]);
            }
            sink.SetName(slots[kId], name);
        }
        const double value = DecimalValue(slots[kLonit]);
        double lon = value;
        double lat = DecimalValue(slots[kLatit]);
        if (status = held.Apply(lon, lat, where, report.driver); !status) {
            return status;
        }
        // An import takes a position beyond the globe only from the texts.
        sink.SetCoordinateText(kLonit, slots[kLonit], std::abs(value) > 180, style.typedExtensions);
        sink.SetCoordinateText(kLatit, slots[kLatit], std::abs(lat) > 90, style.typedExtensions);
        if (status = sink.Write(lon, lat); !status) {
            return status;
        }
    }
    report.features = sink.Written();
    report.changes = held.Changes();
    return reader.ReadStatus();
}

namespace {

// Degrees that the encoder turns back into `value`. The plain quotient can land a hair below,
// where the truncation would lose one; then a hundred-millionth of a degree away from zero
// keeps it, with a margin no writer's rounding of the last digits can undo.
double Degrees(std::int32_t value) {
    const double degrees = value / 100000.0;
    if (Trunc(degrees * 100000.0) == value) {
        return degrees;
    }
    // The nudge takes the sign of the value: 1234567 would become 12.34567001 and -1234567 would
    // become -12.34567001, and both truncate back to where they began. Zero never gets here, as
    // its quotient is exact.
    return (value + std::copysign(0.001, value)) / 100000.0;
}

}  // namespace

Status WritePackage(const fs::path& source, FeatureWriter& writer, const DriverStyle& style,
                    const std::function<void(int)>& onProgress, ExportReport& report) {
    const Result<std::unique_ptr<PackageReader>> opened = GpsDataFormat().OpenReader(source);
    if (!opened) {
        return opened.Failure();
    }
    PackageReader& reader = **opened;
    FeatureSink sink(writer);
    if (Status status = sink.Init(kPackageFields, style); !status) {
        return status;
    }
    HeldPosition held(style.geographicOnly);
    PercentProgress progress(onProgress, reader.RecordCount());
    PackageEntry entry;
    while (reader.Next(entry)) {
        progress.Done(entry.index + 1);
        const PackageRecord& record = entry.record;
        const double lat = Degrees(record.lat);
        const double lon = Degrees(record.lon);
        const int heading = 2 * record.halfAngle;
        const int speed = 10 * record.speed;
        sink.SetInteger(0, static_cast<std::int64_t>(entry.index));
        sink.SetReal(1, lat);
        sink.SetReal(2, lon);
        sink.SetInteger(3, heading);
        sink.SetInteger(4, speed);
        sink.SetInteger(5, record.type);
        sink.SetInteger(6, record.id);
        sink.SetText(7, "1");
        if (sink.Named()) {
            sink.SetName(DecimalText(std::int64_t{record.id}),
                         "type " + DecimalText(std::int64_t{record.type}) + ", speed " +
                             DecimalText(std::int64_t{speed}) + ", heading " +
                             DecimalText(std::int64_t{heading}));
        }
        double heldLon = lon;
        double heldLat = lat;
        const std::string where =
            "record " + DecimalText(entry.index) + " of \"" + source.string() + "\"";
        if (Status status = held.Apply(heldLon, heldLat, where, report.driver); !status) {
            return status;
        }
        sink.SetCoordinateText(8, PlainDecimalText(lon), std::abs(lon) > 180,
                               style.typedExtensions);
        sink.SetCoordinateText(9, PlainDecimalText(lat), std::abs(lat) > 90, style.typedExtensions);
        if (Status status = sink.Write(heldLon, heldLat); !status) {
            return status;
        }
    }
    report.features = sink.Written();
    report.changes = held.Changes();
    return reader.ReadStatus();
}

}  // namespace tarvelin::geodata
