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
    explicit TemporaryList(std::shared_ptr<TemporaryFile> file) : file_(std::move(file)) {}
    Status Open() override { return file_->Open("tarvelin-points"); }
    void Write(std::string_view lines) override { file_->Write(lines); }
    Status Commit() override { return file_->Finish(); }

  private:
    std::shared_ptr<TemporaryFile> file_;
};

// The lines of `source` into `out`, read by the installed GIS reader.
Status ReadThroughReader(const std::filesystem::path& source, ListSink& out,
                         const ImportOptions& options, ImportReport& report) {
    report = {};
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

bool IsGisFileName(const std::filesystem::path& path) {
    const FileFormat* format = FormatOfName(path);
    return format != nullptr && format->reader == FormatReader::kGdal;
}

Result<PointInput> ReadGisFile(const std::filesystem::path& path, const ImportOptions& options,
                               ImportReport& report) {
    auto copy = std::make_shared<TemporaryFile>();
    TemporaryList lines(copy);
    if (Status imported = ReadThroughReader(path, lines, options, report); !imported) {
        return imported;
    }
    return PointInput(path, std::move(copy));
}

Status ImportThroughReader(const std::filesystem::path& source, const std::filesystem::path& points,
                           const ImportOptions& options, ImportReport& report) {
    if (Status free = CheckOutputs({points}, {source}); !free) {
        return free;
    }
    ListFile out(points);
    return ReadThroughReader(source, out, options, report);
}

}  // namespace tarvelin::geodata
