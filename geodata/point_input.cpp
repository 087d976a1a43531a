/*
 * Has the installed GIS reader read a source in its own process and give the points to a sink: a
 * temporary file in ReadGisFile, the point list itself in ImportThroughReader. Both go through
 * ReadThroughReader, which checks the camera options, completes an interrupted commit beside the
 * source and finds the reader before it is started. What kind a source is gets decided here by its
 * name alone, through FormatOfName.
 */
#include "geodata/point_input.h"

#include <memory>
#include <string_view>

#include "core/number_text.h"
#include "geodata/file_formats.h"
#include "geodata/list_lines.h"
#include "geodata/module_loader.h"
#include "gis_reader/reader_process.h"
#include "io/file_set.h"
#include "io/output_place.h"
#include "io/stale_temporaries.h"
#include "io/temporary_file.h"

namespace tarvelin::geodata {

namespace {

// The import's lines, kept in a temporary file for the job to read back.
class TemporaryList : public ListSink {
  public:
    // Shares the file with ReadGisFile, which passes it on to the PointInput, so the file outlives
    // this sink.
    explicit TemporaryList(std::shared_ptr<TemporaryFile> file) : file_(std::move(file)) {}
    Status Open() override { return file_->Open("tarvelin-points"); }
    void Write(std::string_view lines) override { file_->Write(lines); }
    Status Commit() override { return file_->Finish(); }

  private:
    std::shared_ptr<TemporaryFile> file_;
};

// Whether the cameras of an extract are read where they can be and are asked for.
Status CheckCameraChoice(const std::filesystem::path& source, const ImportOptions& options) {
    const std::string shown = "\"" + source.string() + "\"";
    if (!options.osmCameras) {
        // A name of no known format gives null and passes this check.
        if (const FileFormat* format = FormatOfName(source);
            format != nullptr && format->reader == FormatReader::kOsmCameras) {
            return Status::Usage(shown +
                                 " is an OpenStreetMap extract: its cameras are read with "
                                 "--osm-cameras");
        }
        // Refused rather than silently dropped when no cameras are read.
        if (!options.mapTypes.empty()) {
            return Status::Usage("--map-types is for --osm-cameras");
        }
        return {};
    }
    if (!IsOsmExtractName(source)) {
        return Status::Usage(NotAnExtract(source));
    }
    // ChoosesAnything leaves `mapTypes` out, so a type table may go with the cameras.
    if (options.ChoosesAnything()) {
        return Status::Usage(
            "--osm-cameras reads the cameras' own tags: no layer, field or "
            "filter can be chosen");
    }
    return {};
}

// The lines of `source` into `out`, read by the installed GIS reader.
Status ReadThroughReader(const std::filesystem::path& source, ListSink& out,
                         const ImportOptions& options, ImportReport& report) {
    report = {};
    // Comes before CompleteCommit, so a usage error changes nothing on disk.
    if (Status chosen = CheckCameraChoice(source, options); !chosen) {
        return chosen;
    }
    // A shapefile whose export was killed while its files were placed is completed first:
    // the reader writes nothing.
    if (Status completed = CompleteCommit(FolderOf(source)); !completed) {
        return completed;
    }
    const Result<std::filesystem::path> reader = InstalledReader();
    if (!reader) {
        return reader.Failure();
    }
    return gis_reader::ReadInReaderProcess(*reader, source, out, options, report);
}

}  // namespace

// False for an extract whose reader is kOsmCameras, although ReadGisFile can read it.
bool IsGisFileName(const std::filesystem::path& path) {
    const FileFormat* format = FormatOfName(path);
    return format != nullptr && format->reader == FormatReader::kGdal;
}

// Does not depend on `reader`: an extract format may be one GDAL reads too.
bool IsOsmExtractName(const std::filesystem::path& path) {
    const FileFormat* format = FormatOfName(path);
    return format != nullptr && format->osmExtract;
}

Result<PointInput> ReadGisFile(const std::filesystem::path& path, const ImportOptions& options,
                               ImportReport& report) {
    auto copy = std::make_shared<TemporaryFile>();
    TemporaryList lines(copy);
    // On failure `copy` and `lines` go out of scope here, and with them the last pointers to the
    // temporary file.
    if (Status imported = ReadThroughReader(path, lines, options, report); !imported) {
        return imported;
    }
    return PointInput(path, std::move(copy));
}

Status ImportThroughReader(const std::filesystem::path& source, const std::filesystem::path& points,
                           const ImportOptions& options, ImportReport& report) {
    // Done before the reader process is started.
    if (Status free = CheckOutputs({points}, {source}); !free) {
        return free;
    }
    ListFile out(points);
    return ReadThroughReader(source, out, options, report);
}

}  // namespace tarvelin::geodata
