#include "geodata/point_import.h"

#include <cmath>
#include <string_view>

#include "core/number_text.h"
#include "geodata/gdal_errors.h"
#include "geodata/lon_lat.h"
#include "geodata/percent_progress.h"
#include "geodata/vector_source.h"
#include "io/file_set.h"
#include "io/output_file.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace {

constexpr std::string_view kHeaderLine = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";

struct FieldRole {
    std::string_view column;              // as reports name it
    std::vector<std::string_view> names;  // looked up in this order
    std::string_view defaultText;         // empty: the feature's number
    std::string_view defaultDescription;
};

const std::array<FieldRole, kPointFieldCount>& Roles() {
    static const std::array<FieldRole, kPointFieldCount> roles = {{
        {"id", {"IDX", "ID", "NAME"}, "", "id by feature number"},
        {"type", {"TYPE"}, "1", "type 1"},
        {"speed", {"SPEED", "MAXSPEED"}, "0", "speed 0"},
        {"direction type", {"DIRTYPE", "DIR_TYPE"}, "0", "direction type 0"},
        {"direction", {"DIRECTION", "HEADING", "ANGLE"}, "0", "direction 0"},
    }};
    return roles;
}

int FieldIndex(const OGRFeatureDefn& definition, std::string_view name) {
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        if (EQUAL(definition.GetFieldDefn(i)->GetNameRef(), std::string(name).c_str())) {
            return i;
        }
    }
    return -1;
}

std::string FieldList(const OGRFeatureDefn& definition) {
    std::string names;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        names += names.empty() ? "\"" : ", \"";
        names += definition.GetFieldDefn(i)->GetNameRef();
        names += "\"";
    }
    return names.empty() ? "it has no fields" : "its fields are " + names;
}

// Numbers as the shortest text that reads back as the same value; everything else as GDAL
// gives it. Empty when the field is null or unset.
std::string FieldText(const OGRFeature& feature, int index) {
    if (!feature.IsFieldSetAndNotNull(index)) {
        return {};
    }
    switch (feature.GetFieldDefnRef(index)->GetType()) {
        case OFTInteger:
        case OFTInteger64:
            return DecimalText(std::int64_t{feature.GetFieldAsInteger64(index)});
        case OFTReal:
            return PlainDecimalText(feature.GetFieldAsDouble(index));
        default:
            return feature.GetFieldAsString(index);
    }
}

// NaN and infinities fail too.
bool IsLonLat(double lon, double lat) {
    return lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

enum class GeometryKind { kPoints, kLine, kPolygon, kEmpty, kOther };

GeometryKind KindOf(const OGRGeometry* geometry) {
    if (geometry == nullptr || geometry->IsEmpty()) {
        return GeometryKind::kEmpty;
    }
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (IsPointType(type)) {
        return GeometryKind::kPoints;
    }
    if (OGR_GT_IsCurve(type) || OGR_GT_IsSubClassOf(type, wkbMultiCurve)) {
        return GeometryKind::kLine;
    }
    if (OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbMultiSurface) ||
        OGR_GT_IsSubClassOf(type, wkbPolyhedralSurface)) {
        return GeometryKind::kPolygon;
    }
    return GeometryKind::kOther;
}

void CountSkipped(GeometryKind kind, std::int64_t featureId, SkippedFeatures& skipped) {
    switch (kind) {
        case GeometryKind::kLine:
            ++skipped.lines;
            break;
        case GeometryKind::kPolygon:
            ++skipped.polygons;
            break;
        case GeometryKind::kEmpty:
            ++skipped.empty;
            break;
        default:
            ++skipped.other;
            break;
    }
    if (skipped.firstIds.size() < kSkippedIdsShown) {
        skipped.firstIds.push_back(featureId);
    }
}

class LineWriter {
  public:
    LineWriter(OGRLayer& layer, const std::array<int, kPointFieldCount>& indices)
        : layerName_(layer.GetName()), indices_(indices) {}

    // The attribute columns of one feature; false, with `error` set, when a value cannot
    // stand in the list.
    bool SetFeature(const OGRFeature& feature, std::uint64_t number, std::string& error) {
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            std::string& text = texts_[role];
            const int index = indices_[role];
            if (index >= 0 && feature.IsFieldSetAndNotNull(index) &&
                feature.GetFieldDefnRef(index)->GetType() == OFTReal &&
                !std::isfinite(feature.GetFieldAsDouble(index))) {
                error = Where(feature) + ": the " + std::string(Roles()[role].column) + " " +
                        DecimalText(feature.GetFieldAsDouble(index)) + " is not a finite number";
                return false;
            }
            text = index < 0 ? std::string() : FieldText(feature, index);
            defaulted_[role] = text.empty();
            if (text.empty()) {
                text = role == 0 ? DecimalText(number) : std::string(Roles()[role].defaultText);
            }
            if (text.find_first_of(",\r\n") != std::string::npos) {
                error = Where(feature) + ": the " + std::string(Roles()[role].column) + " \"" +
                        text + "\" holds a comma or a line break, which a point list cannot";
                return false;
            }
        }
        if (texts_[0] == "IDX") {
            error = Where(feature) + ": the id \"IDX\" would make the line a header line";
            return false;
        }
        return true;
    }

    void Append(double lon, double lat, std::string& out) {
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            defaultCounts_[role] += defaulted_[role] ? 1 : 0;
        }
        const auto& [id, type, speed, dirType, direction] = texts_;
        out += id;
        out += ',';
        out += PlainDecimalText(lon);
        out += ',';
        out += PlainDecimalText(lat);
        for (const std::string* text : {&type, &speed, &dirType, &direction}) {
            out += ',';
            out += *text;
        }
        out += "\r\n";
    }

    std::string Where(const OGRFeature& feature) const {
        return "Feature " + DecimalText(std::int64_t{feature.GetFID()}) + " of layer \"" +
               layerName_ + "\"";
    }

    // "type 1" for each column that took its default, with how often when not always.
    std::vector<std::string> Defaults(std::uint64_t points) const {
        std::vector<std::string> defaults;
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            const std::uint64_t count = defaultCounts_[role];
            if (count > 0) {
                defaults.emplace_back(Roles()[role].defaultDescription);
                if (count < points) {
                    defaults.back() +=
                        " (" + DecimalText(count) + " of " + DecimalText(points) + " points)";
                }
            }
        }
        return defaults;
    }

  private:
    std::string layerName_;
    std::array<int, kPointFieldCount> indices_;
    std::array<std::string, kPointFieldCount> texts_;
    std::array<bool, kPointFieldCount> defaulted_{};
    std::array<std::uint64_t, kPointFieldCount> defaultCounts_{};
};

// The field for each column: the one an option names (which must exist), or the first of the
// column's usual names there is, or -1.
bool FindFields(OGRLayer& layer, const ImportOptions& options,
                std::array<int, kPointFieldCount>& indices, std::string& error) {
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        const std::string& named = options.fields[role];
        int index = -1;
        if (!named.empty()) {
            index = FieldIndex(definition, named);
            if (index < 0) {
                error = "No field \"" + named + "\" in layer \"" + layer.GetName() +
                        "\": " + FieldList(definition);
                return false;
            }
        }
        for (const std::string_view name : Roles()[role].names) {
            if (index < 0) {
                index = FieldIndex(definition, name);
            }
        }
        indices[role] = index;
    }
    return true;
}

}  // namespace

std::string DescribeSkipped(const SkippedFeatures& skipped) {
    std::string text;
    const auto add = [&](std::uint64_t count, std::string_view one, std::string_view many) {
        if (count > 0) {
            text += text.empty() ? "" : ", ";
            text += DecimalText(count) + " " + std::string(count == 1 ? one : many);
        }
    };
    add(skipped.lines, "line", "lines");
    add(skipped.polygons, "polygon", "polygons");
    add(skipped.empty, "empty geometry", "empty geometries");
    add(skipped.other, "other geometry", "other geometries");
    if (!skipped.firstIds.empty()) {
        text += skipped.firstIds.size() == 1 ? " (feature " : " (features ";
        for (std::size_t i = 0; i < skipped.firstIds.size(); ++i) {
            text += (i == 0 ? "" : ", ") + DecimalText(skipped.firstIds[i]);
        }
        text += skipped.Total() > skipped.firstIds.size() ? ", ...)" : ")";
    }
    return text;
}

bool ImportPointList(const std::filesystem::path& source, const std::filesystem::path& points,
                     const ImportOptions& options, ImportReport& report, std::string& error) {
    report = {};
    // A shapefile whose export was killed while its files were placed is completed first.
    if (!CheckOutputs({points}, {source}, error) || !CompleteCommit(FolderOf(source), error)) {
        return false;
    }
    GDALDatasetUniquePtr dataset = OpenVectorSource(source, error);
    if (!dataset) {
        return false;
    }
    GdalErrorCapture capture;
    OGRLayer* layer = options.layer.empty() ? FirstPointLayer(*dataset, source, error)
                                            : LayerNamed(*dataset, options.layer, source, error);
    if (layer == nullptr) {
        return false;
    }
    report.layer = layer->GetName();
    std::array<int, kPointFieldCount> indices{};
    if (!FindFields(*layer, options, indices, error)) {
        return false;
    }
    if (!options.where.empty() && layer->SetAttributeFilter(options.where.c_str()) != OGRERR_NONE) {
        error = "--where \"" + options.where + "\": " + capture.Reason();
        return false;
    }
    LonLatTransform toLonLat;
    if (!toLonLat.Init(SourceCrs(*dataset, *layer, report.crs), error)) {
        error = "Layer \"" + report.layer + "\": " + error;
        return false;
    }

    OutputFile out;
    if (!out.Open(points, error)) {
        return false;
    }
    out.Write(kHeaderLine);
    LineWriter writer(*layer, indices);
    std::string lines;
    std::uint64_t number = 0;
    const auto writePoint = [&](const OGRPoint& point, const OGRFeature& feature) {
        if (point.IsEmpty()) {
            return true;
        }
        double x = point.getX();
        double y = point.getY();
        if (!toLonLat.Apply(x, y)) {
            error = writer.Where(feature) + ": no WGS 84 position: " + capture.Reason();
            return false;
        }
        if (!IsLonLat(x, y)) {
            error = writer.Where(feature) + ": the position " + DecimalText(x) + ", " +
                    DecimalText(y) + " is no WGS 84 longitude and latitude";
            return false;
        }
        writer.Append(x, y, lines);
        ++report.points;
        return true;
    };
    // Without forcing a count the driver would have to read the layer for.
    const GIntBig count = layer->GetFeatureCount(FALSE);
    PercentProgress progress(options.progress, count > 0 ? static_cast<std::uint64_t>(count) : 0);
    for (const auto& feature : *layer) {
        progress.Done(++number);
        const OGRGeometry* geometry = feature->GetGeometryRef();
        const GeometryKind kind = KindOf(geometry);
        if (kind != GeometryKind::kPoints) {
            CountSkipped(kind, feature->GetFID(), report.skipped);
            continue;
        }
        if (!writer.SetFeature(*feature, number, error)) {
            return false;
        }
        if (wkbFlatten(geometry->getGeometryType()) == wkbPoint) {
            if (!writePoint(*geometry->toPoint(), *feature)) {
                return false;
            }
        } else {
            for (const OGRPoint* part : *geometry->toMultiPoint()) {
                if (!writePoint(*part, *feature)) {
                    return false;
                }
            }
        }
        if (lines.size() >= (1 << 16)) {
            out.Write(lines);
            lines.clear();
        }
    }
    out.Write(lines);
    if (capture.Failed()) {
        error = PathError("Cannot read", source, capture.Reason());
        return false;
    }
    if (report.points == 0) {
        error =
            "Layer \"" + report.layer + "\" of \"" + source.string() + "\" has no point features";
        if (report.skipped.Total() > 0) {
            error += " (" + DescribeSkipped(report.skipped) + ")";
        }
        return false;
    }
    report.defaults = writer.Defaults(report.points);
    report.warnings = capture.Warnings();
    return out.Commit(error);
}

}  // namespace tarvelin::geodata
