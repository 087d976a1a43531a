#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/status.h"
#include "geodata/file_formats.h"
#include "geodata/list_texts.h"
#include "gis_writers/feature_writer.h"

namespace tarvelin::geodata {

// Feeds the features of one kind to a writer, the fields in the order of the specs, followed
// by a name and a description where the format's style has them.
class FeatureSink {
  public:
    explicit FeatureSink(FeatureWriter& writer) : writer_(writer) {}

    Status Init(const std::vector<FieldSpec>& specs, const DriverStyle& style) {
        std::vector<FieldSpec> all = specs;
        named_ = style.nameField != nullptr;
        if (named_) {
            nameField_ = all.size();
            all.push_back({style.nameField, FieldType::kText});
            all.push_back({style.descriptionField, FieldType::kText});
        }
        return writer_.Begin(all);
    }

    void SetText(std::size_t spec, std::string_view text) { writer_.SetText(spec, text); }
    void SetInteger(std::size_t spec, std::int64_t value) { writer_.SetInteger(spec, value); }
    void SetReal(std::size_t spec, double value) { writer_.SetReal(spec, value); }
    void Unset(std::size_t spec) { writer_.Unset(spec); }

    // A slot's text as StoredText stores it, copied only where it needs the quotes.
    void SetText(std::size_t spec, std::string_view text, bool typedByReader) {
        if (NeedsQuotes(text, typedByReader)) {
            writer_.SetText(spec, StoredText(text, typedByReader));
        } else {
            writer_.SetText(spec, text);
        }
    }

    // A coordinate's text, where the geometry alone would not give it back, or `needed` anyway
    // (a position beyond the globe, which KML and GPX hold only wrapped).
    void SetCoordinateText(std::size_t spec, std::string_view text, bool needed,
                           bool typedByReader) {
        if (needed || !GeometryGivesBack(text)) {
            SetText(spec, text, typedByReader);
        } else {
            Unset(spec);
        }
    }

    bool Named() const { return named_; }
    void SetName(std::string_view name, std::string_view description) {
        writer_.SetText(nameField_, name);
        writer_.SetText(nameField_ + 1, description);
    }

    // Fails, naming the feature and the writer's reason, when the writer refused it.
    Status Write(double lon, double lat) {
        if (Status written = writer_.Write(lon, lat); !written) {
            return Status::Error("Cannot write feature " + DecimalText(written_ + 1) + ": " +
                                 written.Message());
        }
        ++written_;
        return {};
    }

    std::uint64_t Written() const { return written_; }

  private:
    FeatureWriter& writer_;
    bool named_ = false;
    std::size_t nameField_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace tarvelin::geodata
