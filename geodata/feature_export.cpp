#include "geodata/feature_export.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ascii.h"
#include "device/device_format.h"
#include "geodata/dataset_writer.h"
#include "geodata/export_drivers.h"
#include "geodata/export_placement.h"
#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"
#include "geodata/memory_dataset.h"
#include "geodata/watched_writes.h"
#include "gis_writers/gis_writer.h"
#include "io/file_io.h"
#include "io/file_set.h"
#include "io/output_file.h"
#include "io/output_place.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStreamName = "/vsistdout/";

// Whether `driver` writes a stream from start to end when its file is "/vsistdout/".
bool Streams(const GDALDriver& driver) {
    const FileFormat* format = FormatOfDriver(const_cast<GDALDriver&>(driver).GetDescription());
    return format != nullptr && format->streams;
}

// A stream has no name of its own to give the layer; the source's, or a plain one.
std::string StreamLayerName(const PointInput& source) {
    const fs::path& named = source.Path();
    return named == kStandardStreamName ? std::string("points") : named.stem().string();
}

// True when `out` is a folder that `driver` made as a dataset (a .gdb): an export replaces it
// whole. Any other folder is refused, never emptied.
bool ReplacesDataset(GDALDriver& driver, const fs::path& out) {
    std::error_code failure;
    if (!fs::is_directory(out, failure)) {
        return false;
    }
    const char* const allowed[] = {driver.GetDescription(), nullptr};
    const GdalErrorCapture quiet;
    const GDALDatasetUniquePtr dataset(
        GDALDataset::Open(out.c_str(), GDAL_OF_VECTOR, allowed, nullptr, nullptr));
    return dataset != nullptr;
}

Status ExportToStream(const PointInput& source, const fs::path& out, GDALDriver& driver,
                      const std::function<void(int)>& progress, const ExtraFields& extra,
                      ExportReport& report) {
    if (!Streams(driver)) {
        return Status::Error("Cannot write \"" + out.string() + "\": " + driver.GetDescription() +
                             " cannot be written as a stream; name a regular file");
    }
    OutputFile stream;
    if (Status opened = stream.Open(out); !opened) {
        return opened;
    }
    Status written;
    {
        const WriteWatch watch(&stream);
        written = watch.Reasoned(WriteDataset(kStreamName, StreamLayerName(source), source, out,
                                              driver, progress, extra, report),
                                 out);
    }
    // A stream that failed (a closed pipe) has the cause in its own words.
    return written || stream.Failed() ? stream.Commit() : written;
}

Status ExportToFile(const PointInput& source, const fs::path& out, const fs::path& target,
                    GDALDriver& driver, const std::function<void(int)>& progress,
                    const ExtraFields& extra, ExportReport& report) {
    if (Status settled = SettleFolder(FolderOf(target)); !settled) {
        return settled;
    }
    const TemporaryDataset temporary(target);
    const bool shapefile = EQUAL(driver.GetDescription(), "ESRI Shapefile");
    std::optional<MemoryDataset> memory;
    // Only a set of files; without the extension the driver makes a folder of them.
    if (shapefile && EQUAL(target.extension().c_str(), ".shp") &&
        FitsInMemory(source.ListPath(), report.package)) {
        memory.emplace(temporary);
    }
    Status written;
    {
        const WriteWatch watch;
        written = watch.Reasoned(
            WriteDataset(memory ? memory->Path() : WriteWatch::LocalPath(temporary.path),
                         target.stem().string(), source, out, driver, progress, extra, report),
            out);
    }
    if (written && memory) {
        written = memory->CopyOut(out);
    }
    if (written && report.features == 0 && temporary.Empty()) {
        written = Status::Error(PathError("Cannot write", out,
                                          std::string("the source holds no point, and GDAL "
                                                      "writes ") +
                                              driver.GetDescription() +
                                              " without points as an empty file, which no "
                                              "reader opens"));
    }
    memory.reset();
    if (!written) {
        temporary.Remove();
        return written;
    }
    return temporary.Place(target, shapefile);
}

// Writes the features with the program's own writer of the format, through an OutputFile.
Status ExportWithOwnWriter(const PointInput& source, const ExportTarget& target,
                           const std::function<void(int)>& progress, const ExtraFields& extra,
                           ExportReport& report) {
    OutputFile out;
    if (Status opened = out.Open(target.out); !opened) {
        return opened;
    }
    // The file's maker as GDAL's writers name it, so the file is the one they would write.
    const GisWriterSettings settings = {
        .layer =
            target.place.IsStream() ? StreamLayerName(source) : target.place.path.stem().string(),
        .creator = std::string("GDAL ") + GDALVersionInfo("RELEASE_NAME")};
    const std::unique_ptr<GisWriter> writer = MakeGisWriter(report.driver, out, settings);
    Status written =
        WriteFeatures(source, *writer, StyleOf(*target.driver), progress, extra, report);
    if (written) {
        writer->Finish();
        report.warnings = writer->Warnings();
    }
    // An output that failed (a full disk, a closed pipe) has the cause in its own words.
    return written || out.Failed() ? out.Commit() : written;
}

// The files beside a GIS file that a driver may read with it: the sidecars of every format
// (a shapefile's, a CSV's types), in lower and upper case as drivers look for them. Another
// file of the same name (an earlier export) is no part of it.
void AddSidecars(const fs::path& gis, std::vector<fs::path>& files) {
    for (const FileFormat& format : FileFormats()) {
        for (const std::string_view sidecar : format.sidecars) {
            std::string upper(sidecar);
            for (char& c : upper) {
                c = AsciiUpper(c);
            }
            for (const std::string& extension : {std::string(sidecar), upper}) {
                const fs::path beside = fs::path(gis).replace_extension(extension);
                if (std::ranges::find(files, beside) == files.end()) {
                    files.push_back(beside);
                }
            }
        }
    }
}

// Where `out` goes, refused when it is one of `inputs`; `folder` when it is a folder the driver
// made.
Status PlaceOutput(const std::vector<fs::path>& inputs, const fs::path& out, GDALDriver& driver,
                   OutputPlace& place, bool& folder) {
    folder = ReplacesDataset(driver, out);
    if (Status free = CheckOutputs({out}, inputs, folder); !free) {
        return free;
    }
    return ResolveOutput(out, place, folder);
}

}  // namespace

Result<ExportTarget> CheckExport(const fs::path& source, bool copied, const fs::path& out,
                                 const std::string& format) {
    ExportTarget target;
    target.out = out;
    const Result<GDALDriver*> driver = OutputDriver(out, format);
    if (!driver) {
        return driver.Failure();
    }
    target.driver = *driver;
    target.package = !copied && source != kStandardStreamName && GpsDataFormat().Sniff(source);
    std::vector<fs::path> inputs =
        target.package ? GpsDataFormat().Files(source) : std::vector<fs::path>{source};
    if (copied) {
        AddSidecars(source, inputs);
    }
    bool folder = false;
    if (Status placed = PlaceOutput(inputs, out, *target.driver, target.place, folder); !placed) {
        return placed;
    }
    // A folder the driver made is replaced whole by what the driver makes again.
    target.ownWriter = !folder && HasGisWriter(target.driver->GetDescription(), target.place);
    return target;
}

Status ExportFeatures(const PointInput& source, const ExportTarget& target,
                      const std::function<void(int)>& progress, const ExtraFields& extra,
                      ExportReport& report) {
    report = {};
    report.driver = target.driver->GetDescription();
    report.package = target.package;
    if (target.ownWriter) {
        return ExportWithOwnWriter(source, target, progress, extra, report);
    }
    return target.place.IsStream()
               ? ExportToStream(source, target.out, *target.driver, progress, extra, report)
               : ExportToFile(source, target.out, target.place.path, *target.driver, progress,
                              extra, report);
}

}  // namespace tarvelin::geodata
