/*
 * Opens a job's input by trying a table of name tests in order: the first match supplies the
 * function that reads it, and a name that none takes is opened as a point list. The report is
 * handed to that function and travels back with the points.
 */
#include "jobs/job_points.h"

#include <array>

#include "geodata/point_input.h"

namespace tarvelin {

namespace {

using OpenSource = Result<PointInput> (*)(const std::filesystem::path& source,
                                          const geodata::ImportOptions& options,
                                          geodata::ImportReport& report);

// A kind of source the jobs tell by its name.
struct SourceKind {
    bool (*takes)(const std::filesystem::path& source);
    OpenSource open;
};

// What no kind takes.
Result<PointInput> OpenPointList(const std::filesystem::path& source,
                                 const geodata::ImportOptions& options, geodata::ImportReport&) {
    // Options that a point list cannot honour fail here instead of being ignored. With osmCameras
    // set as well, this error is the one returned.
    if (options.ChoosesAnything()) {
        return Status::Error(geodata::ChoiceOutsideGisFile(source));
    }
    if (options.osmCameras) {
        return Status::Usage(geodata::NotAnExtract(source));
    }
    return PointInput(source);
}

// Each kind the first to take a name opens; a new kind of source is one entry here.
constexpr std::array<SourceKind, 2> kSourceKinds = {{
    {geodata::IsOsmExtractName, geodata::ReadGisFile},
    {geodata::IsGisFileName, geodata::ReadGisFile},
}};

}  // namespace

Result<JobPoints> OpenJobPoints(const std::filesystem::path& source,
                                const geodata::ImportOptions& options) {
    OpenSource open = OpenPointList;
    for (const SourceKind& kind : kSourceKinds) {
        if (kind.takes(source)) {
            open = kind.open;
            break;
        }
    }
    geodata::ImportReport report;
    Result<PointInput> input = open(source, options, report);
    if (!input) {
        return input.Failure();
    }
    return JobPoints{std::move(*input), std::move(report)};
}

geodata::ImportOptions DialogImportOptions(const std::filesystem::path& source) {
    geodata::ImportOptions options;
    // True only for a name the first test takes and the second does not; a name that both take
    // keeps the camera option off.
    options.osmCameras = geodata::IsOsmExtractName(source) && !geodata::IsGisFileName(source);
    return options;
}

}  // namespace tarvelin
