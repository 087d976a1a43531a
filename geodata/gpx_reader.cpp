/*
 * Turns a GPX file into point list lines without GDAL's driver where it can, and otherwise returns
 * with `handedOver` true. ReadGpxPoints first rules out files and options by cheap tests, then
 * runs SurveyGpx with a GpxPointReader alongside that writes to a spool. The survey's layers and
 * fields then decide between handing over, giving the spooled lines to `out`, and a second read
 * straight into `out`. Both ways of reading pass through Finished before they commit.
 */
#include "geodata/gpx_reader.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "geodata/gdal_errors.h"
#include "geodata/gpx_points.h"
#include "geodata/gpx_survey.h"
#include "geodata/lon_lat.h"
#include "geodata/percent_progress.h"
#include "geodata/read_watch.h"
#include "geodata/spooled_lines.h"
#include "geodata/xml_stream.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

// The configuration options that change the driver's layers; the environment may set them.
constexpr std::array<const char*, 4> kDriverOptions = {"GPX_N_MAX_LINKS", "GPX_ELE_AS_25D",
                                                       "GPX_SHORT_NAMES", "GPX_USE_EXTENSIONS"};

// GDAL tries its GPX driver only on a file whose first bytes, as far as a NUL, name <gpx.
bool HeaderNamesGpx(const fs::path& absolute) {
    constexpr std::size_t kHeaderBytes = 1024;
    VSILFILE* file = VSIFOpenL(absolute.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::string header(kHeaderBytes, '\0');
    header.resize(VSIFReadL(header.data(), 1, kHeaderBytes, file));
    static_cast<void>(VSIFCloseL(file));
    // Without a NUL the whole header is searched; a NUL at byte 10 hides a <gpx at byte 40.
    return header.substr(0, header.find('\0')).find("<gpx") != std::string::npos;
}

// Only whether an option is set counts, not its value: one set to the driver's own default still
// hands the file over.
bool OptionsAskForGdal(const ImportOptions& options) {
    for (const char* option : kDriverOptions) {
        if (CPLGetConfigOption(option, nullptr) != nullptr) {
            return true;
        }
    }
    return !options.where.empty();
}

// The end of a read whose lines are in `out`: GDAL's failures and warnings, as the import
// reports them.
Status Finished(GpxPointReader& reader, const std::vector<GpxKind>& kinds,
                const GdalErrorCapture& capture, const fs::path& source, ImportReport& report) {
    // Comes before the look at `capture`, so a GDAL failure raised while the last lines are
    // written counts too.
    reader.Finish(kinds);
    if (capture.Failed()) {
        return Status::Error(
            PathError("Cannot read", source, InUserNames(capture.Reason(), source)));
    }
    for (const std::string& warning : capture.Warnings()) {
        report.warnings.push_back(InUserNames(warning, source));
    }
    return {};
}

}  // namespace

Status ReadGpxPoints(const fs::path& source, ListSink& out, const ImportOptions& options,
                     ImportReport& report, bool& handedOver) {
    // Set first, so that the early returns of an empty Status below hand the file over; a return
    // with a failure clears it beforehand.
    handedOver = true;
    std::error_code failure;
    const fs::path absolute = fs::absolute(source, failure);
    const std::uintmax_t size = fs::file_size(absolute, failure);
    if (failure || OptionsAskForGdal(options) || !HeaderNamesGpx(absolute)) {
        return {};
    }
    if (options.drivers.reading) {
        options.drivers.reading("GPX");
    }
    OGRSpatialReference wgs84(SRS_WKT_WGS84_LAT_LONG);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    PercentProgress progress(options.progress, size);
    // One read surveys the file and reads its points with the fields found so far; where the
    // fields found later change a line, a second read takes them all.
    GdalErrorCapture capture;
    // The survey, the spool and `first` are declared before `alongside`, which keeps references to
    // them and so has to be destroyed first.
    GpxSurvey survey;
    SpooledLines spool("tarvelin-gpx-lines");
    ImportReport first;
    std::optional<GpxPointReader> alongside;
    if (spool.Open()) {
        alongside.emplace(survey, source, spool, options, first, progress, 0);
    }
    if (Status surveyed = SurveyGpx(
            WatchedReadPath(absolute), source, options.stop,
            [&] {
                if (!alongside) {
                    progress.Done(WatchedReadPosition());
                }
            },
            alongside ? &*alongside : nullptr, survey);
        !surveyed || (alongside && !alongside->Outcome())) {
        // A stop or an exceeded memory budget ends the import, so the caller must not start over
        // through GDAL.
        handedOver = false;
        return surveyed ? alongside->Outcome() : surveyed;
    }
    const std::vector<GpxKind> kinds =
        survey.plain ? GpxKindsRead(survey, options) : std::vector<GpxKind>{};
    bool plain = true;
    if (kinds.empty()) {
        return {};
    }
    if (Status checked = CheckGpxFields(survey, kinds, options, plain); !checked) {
        handedOver = false;
        return checked;
    }
    if (!plain) {
        return {};
    }
    // From here on lines may reach `out`, which a hand-over needs untouched.
    handedOver = false;
    if (alongside && !alongside->Stale()) {
        if (Status done = Finished(*alongside, kinds, capture, source, first); !done) {
            return done;
        }
        // Replaces the whole report, so the crs can only be set after it.
        report = std::move(first);
        if (Status spooled = spool.Commit(); !spooled) {
            return spooled;
        }
        report.crs = DescribeCrs(&wgs84);
        return spool.GiveTo(out);
    }
    report.crs = DescribeCrs(&wgs84);
    // Finished gets this capture in the second read, so what `capture` gathered in the first is
    // not reported on top.
    GdalErrorCapture again;
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    PercentProgress second(options.progress, size);
    GpxPointReader reader(survey, source, out, options, report, second, 0);
    XmlStream stream(reader);
    reader.Attach(stream);
    if (Status read = stream.Read(WatchedReadPath(absolute), source); !read) {
        return read;  // the file changed since the survey
    }
    if (!reader.Outcome()) {
        return reader.Outcome();
    }
    // The survey is complete and no longer changes, so stale can only mean a line that could not
    // be written.
    if (reader.Stale()) {
        return reader.LineFailure();
    }
    if (Status done = Finished(reader, kinds, again, source, report); !done) {
        return done;
    }
    return out.Commit();
}

}  // namespace tarvelin::geodata
