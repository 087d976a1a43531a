/*
 * Keeps the fields and values that the format writers share, and picks the writer for a driver
 * name. Begin() makes one unset value for each field and then calls the format's Start(), so it
 * has to come before the setters, which index the values unchecked. The formats read the values
 * back in their Write().
 */
#include "gis_writers/gis_writer.h"

#include <charconv>
#include <utility>

#include "core/ascii.h"
#include "gis_writers/csv_writer.h"
#include "gis_writers/gpx_writer.h"
#include "gis_writers/kml_writer.h"

namespace tarvelin {

Status GisWriter::Begin(const std::vector<FieldSpec>& fields) {
    fields_ = fields;
    values_.assign(fields.size(), {});
    // Comes last, as the formats read Fields() in it.
    Start();
    return {};
}

void GisWriter::SetText(std::size_t field, std::string_view text) {
    values_[field].set = true;
    values_[field].text.assign(text);
}

void GisWriter::SetInteger(std::size_t field, std::int64_t value) {
    values_[field].set = true;
    values_[field].integer = value;
}

void GisWriter::SetReal(std::size_t field, double value) {
    values_[field].set = true;
    values_[field].real = value;
}

// The old text or number stays in place, so a reader has to check `set` first.
void GisWriter::Unset(std::size_t field) { values_[field].set = false; }

// The view points into the stored value or into scratch_, so it must be used before the field is
// set again or the next integer is converted.
std::string_view GisWriter::TextOf(std::size_t field) {
    const Value& value = values_[field];
    if (fields_[field].type == FieldType::kText) {
        return value.text;
    }
    // The longest 64-bit integer, "-9223372036854775808", takes 20 characters, so the conversion
    // cannot run out of room.
    scratch_.resize(24);
    const auto printed =
        std::to_chars(scratch_.data(), scratch_.data() + scratch_.size(), value.integer);
    return std::string_view(scratch_.data(), printed.ptr - scratch_.data());
}

namespace {

enum class Format { kNone, kGpx, kKml, kCsv };

Format FormatOf(std::string_view driver) {
    for (const auto& [name, format] :
         {std::pair{"GPX", Format::kGpx}, std::pair{"KML", Format::kKml},
          std::pair{"CSV", Format::kCsv}}) {
        if (EqualIgnoringAsciiCase(driver, name)) {
            return format;
        }
    }
    return Format::kNone;
}

}  // namespace

bool HasGisWriter(std::string_view driver, const OutputPlace& place) {
    const Format format = FormatOf(driver);
    // Only CSV depends on the place, and a stream passes before its path is looked at.
    return format == Format::kCsv
               ? place.IsStream() || EqualIgnoringAsciiCase(place.path.extension().string(), ".csv")
               : format != Format::kNone;
}

std::unique_ptr<GisWriter> MakeGisWriter(std::string_view driver, OutputFile& out,
                                         const GisWriterSettings& settings) {
    switch (FormatOf(driver)) {
        case Format::kGpx:
            return std::make_unique<GpxWriter>(out, settings);
        case Format::kKml:
            return std::make_unique<KmlWriter>(out, settings);
        case Format::kCsv:
            return std::make_unique<CsvWriter>(out);
        case Format::kNone:
            break;
    }
    return nullptr;
}

}  // namespace tarvelin
