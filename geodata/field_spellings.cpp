/*
 * Matches names to a layer's fields and reads a feature's values through those matches. Find runs
 * first and stores field indices taken from one layer definition; Text and NonFinite then use them
 * on each feature, so the features must have that same definition. Text compares values as
 * FieldText renders them, not by their field types.
 */
#include "geodata/field_spellings.h"

#include <cmath>

#include "core/number_text.h"

namespace tarvelin::geodata {

namespace {

constexpr std::string_view kExtensionPrefix = "ogr_";

bool Spells(const char* field, std::string_view name) {
    std::string_view spelling = field;
    // The strict comparison keeps a field called just "ogr_" from being cut to an empty name.
    // "ogr_Speed" is cut to "Speed" and matches "speed"; when the cut name fails, the whole one is
    // still compared below.
    if (spelling.size() > kExtensionPrefix.size() &&
        EQUALN(field, kExtensionPrefix.data(), kExtensionPrefix.size())) {
        const std::string_view bare = spelling.substr(kExtensionPrefix.size());
        // EQUALN looks only at the given number of characters, so without the size check "speeds"
        // would match "speed".
        if (bare.size() == name.size() && EQUALN(bare.data(), name.data(), name.size())) {
            return true;
        }
    }
    return spelling.size() == name.size() && EQUALN(field, name.data(), name.size());
}

}  // namespace

void FieldSpellings::Find(const OGRFeatureDefn& definition,
                          const std::vector<std::string_view>& names) {
    indices_.clear();
    name_.clear();
    for (const std::string_view name : names) {
        for (int i = 0; i < definition.GetFieldCount(); ++i) {
            if (Spells(definition.GetFieldDefn(i)->GetNameRef(), name)) {
                indices_.push_back(i);
            }
        }
        // The order of the names is a preference: later ones are not tried once a name has
        // matched, and fields of two names are never mixed.
        if (!indices_.empty()) {
            name_ = definition.GetFieldDefn(indices_.front())->GetNameRef();
            return;
        }
    }
}

Status FieldSpellings::Text(const OGRFeature& feature, std::string& text) const {
    text.clear();
    int from = -1;
    for (const int index : indices_) {
        std::string value = FieldText(feature, index);
        if (value.empty()) {
            continue;
        }
        if (from < 0) {
            text = std::move(value);
            from = index;
        } else if (value != text) {
            // An integer 5 and a string "5" agree, while a string "5.0" conflicts with them. On
            // this failure `text` still holds the first value.
            return Status::Error(std::string("the fields \"") +
                                 feature.GetFieldDefnRef(from)->GetNameRef() + "\" and \"" +
                                 feature.GetFieldDefnRef(index)->GetNameRef() + "\" hold \"" +
                                 text + "\" and \"" + value + "\"");
        }
    }
    return {};
}

bool FieldSpellings::NonFinite(const OGRFeature& feature, double& value) const {
    for (const int index : indices_) {
        if (feature.IsFieldSetAndNotNull(index) &&
            feature.GetFieldDefnRef(index)->GetType() == OFTReal) {
            // Finite numbers are stored here too, so `value` means something to the caller only
            // when the result is true.
            value = feature.GetFieldAsDouble(index);
            if (!std::isfinite(value)) {
                return true;
            }
        }
    }
    return false;
}

std::string FieldText(const OGRFeature& feature, int index) {
    if (!feature.IsFieldSetAndNotNull(index)) {
        return {};
    }
    switch (feature.GetFieldDefnRef(index)->GetType()) {
        case OFTInteger:
        case OFTInteger64:
            // The 64-bit getter serves both integer types; the 32-bit one would clamp large
            // values.
            return DecimalText(std::int64_t{feature.GetFieldAsInteger64(index)});
        case OFTReal:
            return PlainDecimalText(feature.GetFieldAsDouble(index));
        default:
            return feature.GetFieldAsString(index);
    }
}

}  // namespace tarvelin::geodata
