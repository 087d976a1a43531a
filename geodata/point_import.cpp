/*
 * Turns a source into point list lines by trying readers in a fixed order: a list with its header,
 * the program's own GPX reader, the KML stream reader, then GDAL, and last a list without a header
 * when GDAL cannot open the file. ImportPointList is ReadPoints with a file as the sink. On the
 * GDAL path the layers are settled first, then one LayerReader turns their features into lines
 * while the report and the default counts fill up. The sink is opened once the layers are known
 * and committed as the last step, so a failure on that path returns without a commit.
 */
#include "geodata/point_import.h"

#include <set>
#include <string>
#include <vector>

#include "geodata/field_roles.h"
#include "geodata/gdal_errors.h"
#include "geodata/gpx_positions.h"
#include "geodata/gpx_reader.h"
#include "geodata/import_progress.h"
#include "geodata/kml_points.h"
#include "geodata/layer_reader.h"
#include "geodata/list_lines.h"
#include "geodata/list_source.h"
#include "geodata/read_budget.h"
#include "geodata/read_watch.h"
#include "geodata/source_texts.h"
#include "geodata/vector_source.h"
#include "io/file_set.h"
#include "io/output_place.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

Status ImportPointList(const std::filesystem::path& source, const std::filesystem::path& points,
                       const ImportOptions& options, ImportReport& report) {
    // Checked before the source is read, so a refused output costs no work.
    if (Status free = CheckOutputs({points}, {source}); !free) {
        return free;
    }
    // A shapefile whose export was killed while its files were placed is completed first.
    if (Status completed = CompleteCommit(FolderOf(source)); !completed) {
        return completed;
    }
    ListFile out(points);
    return ReadPoints(source, out, options, report);
}

Status ReadPoints(const std::filesystem::path& source, ListSink& out, const ImportOptions& options,
                  ImportReport& report) {
    // A report used before must not carry its counts over: `points` and `skipped` decide below
    // between success and failure.
    report = {};
    if (StartsWithListHeader(source)) {
        return ImportList(source, out, options, report);
    }
    if (options.drivers.ownReaders && LeftToGpxDriver(source, options.drivers)) {
        bool handedOver = false;
        // With `handedOver` set the status is dropped and the file goes on to the readers below.
        if (Status read = ReadGpxPoints(source, out, options, report, handedOver); !handedOver) {
            return read;
        }
    }
    if (ReadsKmlStream(source, options)) {
        // No value means the file goes on to GDAL; a value, success or failure, is final.
        if (std::optional<Status> streamed = ReadKmlPoints(source, out, options, report)) {
            return *streamed;
        }
    }
    Result<GDALDatasetUniquePtr> dataset =
        OpenVectorSource(source, options.maxMemoryMb, options.drivers);
    if (!dataset) {
        // Asked only now, after GDAL has refused the file; if it is no list either, GDAL's failure
        // is the one reported.
        if (IsListWithoutHeader(source)) {
            return ImportList(source, out, options, report);
        }
        return dataset.Failure();
    }
    // Must live to the end of the function: errors and warnings are taken from it after the last
    // feature.
    GdalErrorCapture capture;
    std::vector<OGRLayer*> layers;
    if (options.layer.empty()) {
        Result<std::vector<OGRLayer*>> found = PointLayers(**dataset, source, options.vertices);
        if (!found) {
            return found.Failure();
        }
        layers = std::move(*found);
    } else {
        const Result<OGRLayer*> layer = LayerNamed(**dataset, options.layer, source);
        if (!layer) {
            return layer.Failure();
        }
        layers.push_back(*layer);
    }

    if (EQUAL((*dataset)->GetDriverName(), "GPX")) {
        std::set<std::string> names;
        for (OGRLayer* layer : layers) {
            names.insert(layer->GetName());
        }
        // Runs before the sink opens, so a bad position fails with nothing written.
        if (Status numbers = CheckGpxPositions(source, names); !numbers) {
            return numbers;
        }
    }
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    DefaultCounts defaultCounts{};
    ImportProgress progress(options.progress, **dataset, layers);
    LayerReader reader(source, out, defaultCounts, progress, report, capture);
    // Each layer is begun before the first feature, because ForEachFeature gets them all in a
    // single call.
    for (OGRLayer* layer : layers) {
        if (Status begun = reader.Begin(**dataset, *layer, options); !begun) {
            return begun;
        }
    }
    MemoryWatch memory(options.maxMemoryMb);
    if (Status read = ForEachFeature(**dataset, layers,
                                     [&](OGRLayer& layer, const OGRFeature& feature) {
                                         // Asked before each feature, so an import over its budget
                                         // stops before turning another one into lines.
                                         if (memory.Exceeded()) {
                                             return Status::Error(PathError(
                                                 "Cannot read", source,
                                                 OverBudget(memory.Taken(), options.maxMemoryMb)));
                                         }
                                         return reader.Read(layer, feature, options);
                                     });
        !read) {
        return read;
    }
    reader.Flush();
    reader.Report();
    // GDAL ends a layer after an error just as after its last feature, so without this check a
    // broken file could pass for a short one.
    if (capture.Failed()) {
        return Status::Error(
            PathError("Cannot read", source, InUserNames(capture.Reason(), source)));
    }
    // Only a file without any feature gives an empty list; a filter that matched nothing, or
    // features that are no points, give none.
    if (report.points == 0 && (!options.where.empty() || HasFeature(**dataset))) {
        // When several layers were read, the message names the last one in the report.
        std::string none = "Layer \"" + report.layers.back().name + "\" of \"" + source.string() +
                           "\" has no point features";
        if (report.skipped.Total() > 0) {
            none += " (" + DescribeSkipped(report.skipped) + ")";
        }
        if (std::string trouble = CsvCoordinateTrouble(**dataset); !trouble.empty()) {
            none += ": " + trouble;
        }
        return Status::Error(none);
    }
    if (report.skipped.empty > 0) {
        // Here the trouble is only a note on the skipped rows, as the import itself succeeds; with
        // no points at all it has become part of the failure above.
        if (std::string trouble = CsvCoordinateTrouble(**dataset); !trouble.empty()) {
            report.changes.push_back("the rows skipped as empty geometries: " + trouble);
        }
    }
    report.defaults = Defaults(defaultCounts, report.points);
    for (const std::string& warning : capture.Warnings()) {
        report.warnings.push_back(InUserNames(warning, source));
    }
    reader.ReportChanges();
    return out.Commit();
}

}  // namespace tarvelin::geodata
