/*
 * Makes the lines of one layer's features. SetFeature fills the columns and keeps the stored
 * coordinate texts; Append then adds the coordinates of one point and writes the line, and may be
 * called several times for one feature, as for the vertices of a line. The slots are shared
 * between the two, so SetFeature must have succeeded before Append.
 */
#include "geodata/line_writer.h"

#include <cmath>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "geodata/list_lines.h"
#include "geodata/list_texts.h"
#include "geodata/source_texts.h"

namespace tarvelin::geodata {

namespace {

// NaN and infinities fail too.
bool IsLonLat(double lon, double lat) {
    return lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

}  // namespace

bool HoldsListBreak(std::string_view text) {
    return text.find_first_of(",\n") != std::string_view::npos;
}

void ReplacedIds::Add(const std::string& where, const std::string& field) {
    // Only the first id's place and field are kept; later ones just raise the count.
    if (count_++ == 0) {
        field_ = field;
        first_ = where;
    }
}

void ReplacedIds::Report(std::vector<std::string>& changes) const {
    if (count_ == 0) {
        return;
    }
    changes.push_back(CountText(count_, "id") + " of the field \"" + field_ +
                      (count_ == 1 ? "\" holds" : "\" hold") +
                      " a comma or a line break, which a point list cannot: the feature's "
                      "number stands in (first: " +
                      first_ + ")");
}

Status LineWriter::SetFeature(const OGRFeature& feature, std::uint64_t number,
                              std::uint64_t inLayer) {
    // Set before anything can fail, as Where() names the feature by it.
    inLayer_ = inLayer;
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        std::string& text = slots_[Roles()[role].slot];
        if (double value = 0; fields_.roles[role].NonFinite(feature, value)) {
            return Status::Error(Where() + ": the " +
                                 std::string(kSlots[Roles()[role].slot].gisName) + " " +
                                 DecimalText(value) + " is not a finite number");
        }
        if (Status read = Read(feature, fields_.roles[role], text); !read) {
            return read;
        }
        // Kept for Append, which does the counting. An empty id becomes the feature's number over
        // all layers rather than in its own, so numbers given this way do not repeat between
        // layers.
        defaulted_[role] = text.empty();
        if (defaulted_[role]) {
            text = role == 0 ? DecimalText(number) : std::string(Roles()[role].defaultText);
        } else {
            ToSlotText(text);
        }
        // Names such as street addresses: the id only fills a column of the list there.
        if (role == 0 && !idNamed_ && HoldsListBreak(text)) {
            replacedIds_.Add(Where(), fields_.roles[role].Name());
            // In the 7th feature read, the id "Mill Lane 4, rear" becomes "7". It does not count
            // as a default, since defaulted_ stays false. An id field chosen by option is not
            // replaced, and Append then fails on the comma.
            text = DecimalText(number);
        }
    }
    // Checked once the id is final. CopyPointList, for one, passes over header lines, so the point
    // would be lost.
    if (IsHeaderLine(slots_[kId])) {
        return Status::Error(Where() + ": the id \"IDX\" would make the line a header line");
    }
    // Only stored here: whether a text still fits is decided for each point in Append.
    if (Status read = Read(feature, fields_.lonText, lonText_); !read) {
        return read;
    }
    return Read(feature, fields_.latText, latText_);
}

Status LineWriter::Append(double lon, double lat, std::string& out) {
    bool lonStored = false;
    bool latStored = false;
    // Only these two slots change between the points of one feature.
    slots_[kLonit] = CoordinateText(lonText_, lon, true, lonStored);
    slots_[kLatit] = CoordinateText(latText_, lat, false, latStored);
    // A position beyond the globe only where the list's own texts say it.
    const bool held = (lonStored || std::abs(lon) <= 180) && (latStored || std::abs(lat) <= 90);
    // A longitude of 190 passes if its stored text was taken and fails if not; the latitude is
    // judged by its own flag. The finite checks stand apart because a taken text alone makes its
    // half of `held` true.
    if (!IsLonLat(lon, lat) && !(held && std::isfinite(lon) && std::isfinite(lat))) {
        return Status::Error(Where() + ": the position " + DecimalText(lon) + ", " +
                             DecimalText(lat) + " is no WGS 84 longitude and latitude");
    }
    // A carriage return is data in a point list, also before the CR LF that ends a line.
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        // The coordinates are in their slots by now, so all slots are checked, and a failure
        // leaves `out` as it was.
        if (HoldsListBreak(slots_[slot])) {
            return Status::Error(Where() + ": the " + std::string(kSlots[slot].gisName) + " " +
                                 QuotedText(slots_[slot]) +
                                 " holds a comma or a line break, which a point list cannot");
        }
    }
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        // Counted for each line written, not each feature: a line of 5 vertices without an id adds
        // 5.
        defaultCounts_[role] += defaulted_[role] ? 1 : 0;
    }
    AppendListLine(ViewsOf(slots_), out);
    return {};
}

std::string LineWriter::Where() const { return FeatureName(inLayer_, layerName_); }

Status LineWriter::Read(const OGRFeature& feature, const FieldSpellings& spellings,
                        std::string& text) const {
    if (Status read = spellings.Text(feature, text); !read) {
        return Status::Error(Where() + ": " + read.Message());
    }
    return {};
}

std::string LineWriter::CoordinateText(const std::string& stored, double coordinate, bool longitude,
                                       bool& fromStored) {
    if (!stored.empty()) {
        std::string text = stored;
        ToSlotText(text);
        // The text must be a number before its value is compared with the point. One that no
        // longer fits, as after the geometry was edited, gives way to the point's own position.
        fromStored = IsNumberText(text) && LiesAt(DecimalValue(text), coordinate, longitude);
        if (fromStored) {
            return text;
        }
    }
    return PlainDecimalText(coordinate);
}

}  // namespace tarvelin::geodata
