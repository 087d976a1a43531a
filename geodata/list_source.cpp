/*
 * Imports a source that is itself a point list by copying it through CopyPointList, and tells by
 * name and first line whether a file without a header is one.
 */
#include "geodata/list_source.h"

#include "geodata/file_formats.h"

namespace tarvelin::geodata {

bool IsListWithoutHeader(const std::filesystem::path& source) {
    const FileFormat* format = FormatOfName(source);
    return format != nullptr && format->reader == FormatReader::kPointList &&
           FirstLineHasComma(source);
}

Status ImportList(const std::filesystem::path& source, ListSink& points,
                  const ImportOptions& options, ImportReport& report) {
    // Refused before the report or the sink is touched.
    if (options.ChoosesAnything()) {
        return Status::Error(ChoiceOutsideGisFile(source));
    }
    report.pointList = true;
    return CopyPointList(source, points, report.points);
}

}  // namespace tarvelin::geodata
