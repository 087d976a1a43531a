#include "geodata/export_sources.h"

#include <cmath>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/device_format.h"
#include "geodata/feature_sink.h"
#include "geodata/percent_progress.h"
#include "io/point_source.h"

namespace tarvelin::geodata {

namespace fs = std::filesystem;

namespace {

// False, with the reader's error, when reading stopped on an error rather than at the end.
template <typename Reader>
bool EndedWell(const Reader& reader, std::string& error) {
    if (reader.Failed()) {
        error = reader.Error();
    }
    return !reader.Failed();
}

const std::vector<FieldSpec> kPointListFields = {
    {"idx", OFTInteger},    {"type", OFTInteger},   {"speed", OFTReal},
    {"dirtype", OFTString}, {"direction", OFTReal},
};

const std::vector<FieldSpec> kPackageFields = {
    {"index", OFTInteger64}, {"latitude", OFTReal}, {"longitude", OFTReal}, {"heading", OFTInteger},
    {"speed", OFTInteger},   {"type", OFTInteger},  {"id", OFTInteger},     {"dirtype", OFTString},
};

}  // namespace

// The id and the type are whole numbers here, as the encoder truncates them; the speed (divided
// before it is truncated) and the heading (whose fraction a reader may want) keep their values.
bool WritePointList(const fs::path& source, OGRLayer& layer, const DriverStyle& style,
                    const std::function<void(int)>& onProgress, ExportReport& report,
                    std::string& error, GdalErrorCapture& capture) {
    PointListFile reader;
    FeatureSink sink;
    if (!reader.Open(source, error) || !sink.Init(layer, kPointListFields, style, error, capture)) {
        return false;
    }
    PercentProgress progress(onProgress, reader.Length());
    PointLine line;
    const FieldSlots& slots = line.slots;
    while (reader.Next(line)) {
        progress.Done(reader.BytesRead());
        if (line.IsHeader()) {
            continue;
        }
        sink.Set(0, Trunc(DecimalValue(slots[kId])));
        sink.Set(1, Trunc(DecimalValue(slots[kType])));
        sink.Set(2, DecimalValue(slots[kSpeet]));
        sink.Set(3, slots[kMode].c_str());
        sink.Set(4, DecimalValue(slots[kAngle]));
        if (sink.Named()) {
            sink.SetName(slots[kId], "type " + slots[kType] + ", speed " + slots[kSpeet] +
                                         ", direction type " + slots[kMode] + ", direction " +
                                         slots[kAngle]);
        }
        if (!sink.Write(DecimalValue(slots[kLonit]), DecimalValue(slots[kLatit]), error, capture)) {
            return false;
        }
    }
    report.features = sink.Written();
    return EndedWell(reader, error);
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
    return (value + std::copysign(0.001, value)) / 100000.0;
}

}  // namespace

bool WritePackage(const fs::path& source, OGRLayer& layer, const DriverStyle& style,
                  const std::function<void(int)>& onProgress, ExportReport& report,
                  std::string& error, GdalErrorCapture& capture) {
    const std::unique_ptr<PackageReader> opened = GpsDataFormat().OpenReader(source, error);
    if (!opened) {
        return false;
    }
    PackageReader& reader = *opened;
    FeatureSink sink;
    if (!sink.Init(layer, kPackageFields, style, error, capture)) {
        return false;
    }
    PercentProgress progress(onProgress, reader.RecordCount());
    PackageEntry entry;
    while (reader.Next(entry)) {
        progress.Done(entry.index + 1);
        const PackageRecord& record = entry.record;
        const double lat = Degrees(record.lat);
        const double lon = Degrees(record.lon);
        const int heading = 2 * record.halfAngle;
        const int speed = 10 * record.speed;
        sink.Set(0, static_cast<GIntBig>(entry.index));
        sink.Set(1, lat);
        sink.Set(2, lon);
        sink.Set(3, heading);
        sink.Set(4, speed);
        sink.Set(5, int{record.type});
        sink.Set(6, record.id);
        sink.Set(7, "1");
        if (sink.Named()) {
            sink.SetName(DecimalText(std::int64_t{record.id}),
                         "type " + DecimalText(std::int64_t{record.type}) + ", speed " +
                             DecimalText(std::int64_t{speed}) + ", heading " +
                             DecimalText(std::int64_t{heading}));
        }
        if (!sink.Write(lon, lat, error, capture)) {
            return false;
        }
    }
    report.features = sink.Written();
    return EndedWell(reader, error);
}

}  // namespace tarvelin::geodata
