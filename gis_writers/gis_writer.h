#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gis_writers/feature_writer.h"
#include "io/output_place.h"

namespace tarvelin {

class OutputFile;

// What a writer needs to know besides its features.
struct GisWriterSettings {
    std::string layer;    // the layer's name, from the file's (or the source's) name
    std::string creator;  // who a file that names its maker says made it
};

// A writer of one GIS text format of the program's own, front to back in one pass into an
// OutputFile: the file as GIS tools write that format (GDAL's drivers with the options export
// gives them), byte for byte, at the speed of a plain text writer. Output errors latch in the
// OutputFile, which the caller commits after Finish().
class GisWriter : public FeatureWriter {
  public:
    explicit GisWriter(OutputFile& out) : out_(out) {}

    // Stores the fields, then starts the file.
    Status Begin(const std::vector<FieldSpec>& fields) final;
    void SetText(std::size_t field, std::string_view text) final;
    void SetInteger(std::size_t field, std::int64_t value) final;
    void SetReal(std::size_t field, double value) final;
    void Unset(std::size_t field) final;
    // What follows the last feature.
    virtual void Finish() = 0;

    // What the file holds differently from what it was given, in the words GIS tools use.
    const std::vector<std::string>& Warnings() const { return warnings_; }

  protected:
    struct Value {
        bool set = false;
        std::string text;
        std::int64_t integer = 0;
        double real = 0;
    };

    virtual void Start() = 0;
    const std::vector<FieldSpec>& Fields() const { return fields_; }
    const Value& ValueOf(std::size_t field) const { return values_[field]; }
    // A set value that is not a real as GIS libraries give it as text: the text, or the
    // integer in decimals.
    std::string_view TextOf(std::size_t field);
    OutputFile& Out() { return out_; }
    void Warn(std::string warning) { warnings_.push_back(std::move(warning)); }

  private:
    OutputFile& out_;
    std::vector<FieldSpec> fields_;
    std::vector<Value> values_;
    std::vector<std::string> warnings_;
    std::string scratch_;
};

// Whether the program writes what GDAL's driver `driver` (its short name) would write at
// `place` with a writer of its own: GPX, KML, and CSV into a stream or a file named ".csv" (of
// any other name GDAL's CSV driver makes a folder).
bool HasGisWriter(std::string_view driver, const OutputPlace& place);
// The writer of `driver`'s format into `out`; null for a driver of none.
std::unique_ptr<GisWriter> MakeGisWriter(std::string_view driver, OutputFile& out,
                                         const GisWriterSettings& settings);

}  // namespace tarvelin
