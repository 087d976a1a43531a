#include "curation/diff_output.h"

#include <memory>
#include <optional>

#include "core/ascii.h"
#include "core/csv_text.h"
#include "geodata/module_loader.h"
#include "io/output_file.h"
#include "io/output_place.h"
#include "io/temporary_file.h"

namespace tarvelin::curation {

namespace {

// Whether `out` gets the comparison as CSV rows (a .csv name, in any case) rather than as
// features of a GIS file.
bool IsCsvName(const std::filesystem::path& out) {
    return EqualIgnoringAsciiCase(out.extension().string(), ".csv");
}

// A header row and one row per added, removed or modified point: kDiffColumns, then the point's
// seven fields (idx,lon,lat,type,speed,dirtype,direction) as the jobs read them, types
// translated as compared. Placed whole or not at all.
Status WriteDiffCsv(const PointInput& oldPoints, const PointInput& newPoints,
                    const DiffResult& result, const TypeMap& types,
                    const std::filesystem::path& out) {
    OutputFile file;
    if (Status opened = file.Open(out); !opened) {
        return opened;
    }
    std::string header;
    for (const char* column : kDiffColumns) {
        header.append(column).append(",");
    }
    header += "idx,lon,lat,type,speed,dirtype,direction\n";
    file.Write(header);
    Status read = ForEachRow(
        oldPoints, newPoints, result,
        [&](const DiffRow& row, const FieldViews& slots, std::string& text) {
            for (const std::string& value : RowTexts(result, row)) {
                text.append(value).append(",");
            }
            std::string scratch;
            const FieldViews fields = WithTypesMapped(slots, types, scratch);
            for (std::size_t slot = 0; slot < fields.size(); ++slot) {
                text.append(slot == 0 ? "" : ",").append(CsvField(fields[slot]));
            }
            text += '\n';
        },
        [&file](std::string_view text) { file.Write(text); });
    if (!read) {
        return read;
    }
    return file.Commit();
}

// The same rows as point features, through the geodata module's export to `target`: each row's
// point with its seven fields and kDiffColumns.
Status WriteDiffFeatures(const PointInput& oldPoints, const PointInput& newPoints,
                         const DiffResult& result, const TypeMap& types,
                         const geodata::ExportTarget& target,
                         const std::function<void(int)>& progress) {
    const Result<const geodata::GeodataModule*> geodata = geodata::LoadGeodataModule();
    if (!geodata) {
        return geodata.Failure();
    }
    // The rows' points as a list of their own, which the export reads as it reads any.
    auto points = std::make_shared<TemporaryFile>();
    if (Status opened = points->Open("diff"); !opened) {
        return opened;
    }
    Status read = ForEachRow(
        oldPoints, newPoints, result,
        [&types](const DiffRow&, const FieldViews& slots, std::string& text) {
            std::string scratch;
            AppendPointLine(WithTypesMapped(slots, types, scratch), text);
        },
        [&points](std::string_view text) { points->Write(text); });
    if (!read) {
        return read;
    }
    if (Status finished = points->Finish(); !finished) {
        return finished;
    }
    geodata::ExtraFields extra;
    extra.names.assign(kDiffColumns.begin(), kDiffColumns.end());
    extra.values = [&result](std::uint64_t point, std::vector<std::string>& values) {
        const std::array<std::string, 5> texts = RowTexts(result, result.rows[point]);
        values.assign(texts.begin(), texts.end());
    };
    geodata::ExportReport report;
    return (*geodata)->exportFeatures(PointInput(newPoints.Path(), points), target, progress, extra,
                                      report);
}

}  // namespace

Status DiffToOutput(const PointInput& oldPoints, const PointInput& newPoints,
                    const DiffOptions& options, const std::filesystem::path& out,
                    const std::string& format, const std::function<void(int)>& progress,
                    DiffResult& result) {
    // Standard output gets the CSV rows, unless a driver is named.
    const bool csv = format.empty() && (IsCsvName(out) || out == kStandardStreamName);
    std::optional<geodata::ExportTarget> target;
    if (!out.empty()) {
        if (Status free = CheckOutputs({out}, {oldPoints.Path(), newPoints.Path()}); !free) {
            return free;
        }
        if (!csv) {
            const Result<const geodata::GeodataModule*> geodata = geodata::LoadGeodataModule();
            if (!geodata) {
                return geodata.Failure();
            }
            // The rows are exported as a copy of the new list's points.
            Result<geodata::ExportTarget> writable =
                (*geodata)->checkExport(newPoints.Path(), true, out, format);
            if (!writable) {
                return writable.Failure();
            }
            target = std::move(*writable);
        }
    }
    if (Status compared = Diff(oldPoints, newPoints, options, result); !compared || out.empty()) {
        return compared;
    }
    return csv ? WriteDiffCsv(oldPoints, newPoints, result, options.types, out)
               : WriteDiffFeatures(oldPoints, newPoints, result, options.types, *target, progress);
}

}  // namespace tarvelin::curation
