#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/field_roles.h"
#include "geodata/gpx_survey.h"
#include "geodata/import_report.h"
#include "geodata/line_writer.h"
#include "geodata/list_lines.h"
#include "geodata/percent_progress.h"
#include "geodata/point_import.h"
#include "geodata/read_budget.h"

namespace tarvelin::geodata {

// The layers the import reads, in the driver's order: those with points, or the one named.
std::vector<GpxKind> GpxKindsRead(const GpxSurvey& survey, const ImportOptions& options);

// The fields the import reads in each of `kinds` with the survey's fields: a failure, as the
// driver's layers give it, where the options name a field a layer lacks; `plain` false where
// a field read is one the driver fills in ways of its own (a date, a link).
Status CheckGpxFields(const GpxSurvey& survey, const std::vector<GpxKind>& kinds,
                      const ImportOptions& options, bool& plain);

// The point list lines of a GPX's points, as the driver's features give them, from the events
// of a read of the file: with the fields the survey has found so far when it reads alongside
// the survey, or with all of them in a read after it. A point's fields are taken when it ends;
// where the fields found since then would have changed a line already written (another field
// for a column, another type of a value read), or a line cannot be written, it writes no more
// and is stale: the file is read again, with all the fields, for the lines and the failure.
class GpxPointReader : public GpxSurveyCompanion {
  public:
    GpxPointReader(const GpxSurvey& survey, const std::filesystem::path& source, ListSink& out,
                   const ImportOptions& options, ImportReport& report, PercentProgress& progress,
                   std::uint64_t progressBase);
    ~GpxPointReader() override;

    void Attach(XmlStream& stream) override { stream_ = &stream; }
    void StartElement(std::string_view name, const char* const* attributes) override;
    void EndElement(std::string_view name) override;
    void Text(std::string_view text) override;

    bool Stale() const { return stale_; }
    // A failure that ends the import whatever the lines: stopped, or over the memory budget.
    const Status& Outcome() const { return outcome_; }
    // The first line that could not be written, where that made the reader stale.
    const Status& LineFailure() const { return lineFailure_; }

    // Writes out the lines held; the report's layers, defaults and changes.
    void Finish(const std::vector<GpxKind>& kinds);

    // A layer's fields and the writer of its lines.
    struct Layer;

  private:
    struct Element {
        std::string name;
        bool extension;
        std::string value;
    };

    void Count(std::string_view name, std::size_t depth);
    void Begin(std::size_t kind, std::size_t depth, const char* const* attributes);
    void End();
    // `fatal`: the failure ends the import, whatever the fields.
    Status Write(std::size_t kind, Layer& layer, bool& fatal);
    // The layer of `kind` with the survey's fields as they are now; stale where they changed a
    // line written.
    Layer* Current(std::size_t kind);

    const GpxSurvey& survey_;
    const std::filesystem::path& source_;
    ListSink& out_;
    const ImportOptions& options_;
    ImportReport& report_;
    PercentProgress& progress_;
    std::uint64_t progressBase_;
    MemoryWatch memory_;
    DefaultCounts defaults_{};
    ReplacedIds replacedIds_;
    std::array<std::unique_ptr<Layer>, kGpxKinds> layers_;
    std::array<std::uint64_t, kGpxKinds> features_{};
    XmlStream* stream_ = nullptr;
    bool stale_ = false;
    Status outcome_;
    Status lineFailure_;
    // The point being read.
    std::size_t kind_ = kGpxKinds;  // none
    std::size_t pointDepth_ = 0;
    bool inExtensions_ = false;
    bool inField_ = false;
    std::vector<Element> elements_;
    std::size_t elementCount_ = 0;
    double lat_ = 0;
    double lon_ = 0;
    std::uint64_t number_ = 0;
    std::string lines_;
    std::int64_t routes_ = 0;
    std::int64_t routePoints_ = 0;
    std::int64_t tracks_ = 0;
    std::int64_t segments_ = 0;
    std::int64_t trackPoints_ = 0;
};

}  // namespace tarvelin::geodata
