/*
 * Turns the point elements of a GPX into text lines as they stream past the parser. StartElement
 * finds a point and Begin keeps its position; the texts of its child elements gather in elements_
 * until the point closes, when End matches them to fields and Write passes them to the layer's
 * LineWriter and batches the lines. The fields come from a survey that may change between points:
 * Current then builds the layer anew or, where lines already written would come out otherwise,
 * sets stale_, after which points are skipped. Finish must come last, since it writes what is
 * still batched.
 */
#include "geodata/gpx_points.h"

#include <cpl_conv.h>
#include <ogr_p.h>

#include <algorithm>

#include "geodata/layer_fields.h"
#include "geodata/read_watch.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace {

// Whether the element `element` is the one the driver names the field `field` after: "ogr:x"
// spells "ogr_x".
bool SpellsField(std::string_view element, std::string_view field) {
    if (element.size() != field.size()) {
        return false;
    }
    for (std::size_t i = 0; i < element.size(); ++i) {
        if (element[i] != field[i] && !(element[i] == ':' && field[i] == '_')) {
            return false;
        }
    }
    return true;
}

// A field whose elements are read: one a column or a stored coordinate text is read from, or
// one the driver would warn about where its text is not the number or date it should be.
struct FilledField {
    std::string name;
    int index;
    bool extension;  // its element lies in <extensions>
    bool date;
};

std::string LayerName(std::size_t kind) { return std::string(GpxPointLayers()[kind].layer); }

// Whether the lines written with `before` stay those `after` gives: each column's field has
// the same name, with at most spellings added, which the points written lack.
bool SameChoice(const FieldSpellings& before, const FieldSpellings& after) {
    const std::vector<int>& was = before.Indices();
    const std::vector<int>& is = after.Indices();
    // Indices {4} may grow to {4, 9} but not turn into {9, 4}, and a column that had no field
    // before may gain one.
    return is.size() >= was.size() && std::equal(was.begin(), was.end(), is.begin()) &&
           (was.empty() || before.Name() == after.Name());
}

}  // namespace

// What one point layer is read with, built for one state of the survey and replaced as a whole
// when that changes.
struct GpxPointReader::Layer {
    std::uint64_t change = 0;  // the survey's count of changes it was made with
    GpxDefinition definition;
    LayerFields fields;
    std::vector<int> used;
    std::vector<FilledField> filled;
    std::vector<bool> valued;  // by field: a point written set it
    // One feature is reused for each point, so End must clear the used fields first.
    std::unique_ptr<OGRFeature> feature;
    std::unique_ptr<LineWriter> writer;
    std::uint64_t lines = 0;

    // The fields with the survey's fields of `kind`; `plain` false where the driver fills one
    // read in ways of its own.
    Status Make(std::size_t kind, const GpxSurvey& survey, const ImportOptions& options,
                bool& plain) {
        change = survey.changes[kind];
        const GpxKind gpxKind = static_cast<GpxKind>(kind);
        definition = GpxLayerDefinition(
            gpxKind, survey.version,
            survey.extensions ? survey.fields[kind] : std::vector<GpxExtensionField>{});
        if (Status found = FindFields(*definition, LayerName(kind), options, fields); !found) {
            return found;
        }
        used = fields.lonText.Indices();
        used.insert(used.end(), fields.latText.Indices().begin(), fields.latText.Indices().end());
        for (const FieldSpellings& spellings : fields.roles) {
            used.insert(used.end(), spellings.Indices().begin(), spellings.Indices().end());
        }
        const int own = GpxOwnFieldCount(gpxKind, survey.version);
        for (const int index : used) {
            const OGRFieldDefn& field = *definition->GetFieldDefn(index);
            // Dates and links the driver reads in ways of its own.
            if (field.GetType() == OFTDateTime ||
                (index < own && std::string_view(field.GetNameRef()).starts_with("link"))) {
                // Make only ever clears this, so the caller starts it as true and one flag can
                // gather the answer for several layers.
                plain = false;
            }
        }
        // Numbers and dates are kept even if no column uses them, for the warning a bad text
        // gives; a text field matters only where it is used.
        for (int index = 0; index < definition->GetFieldCount(); ++index) {
            const OGRFieldDefn& field = *definition->GetFieldDefn(index);
            const OGRFieldType type = field.GetType();
            if (type == OFTInteger || type == OFTReal || type == OFTDateTime ||
                std::find(used.begin(), used.end(), index) != used.end()) {
                filled.push_back({field.GetNameRef(), index, index >= own, type == OFTDateTime});
            }
        }
        valued.assign(static_cast<std::size_t>(definition->GetFieldCount()), false);
        feature = std::make_unique<OGRFeature>(definition.get());
        return {};
    }

    // Whether the lines written with `before` are those this layer gives.
    bool Keeps(const Layer& before) const {
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            if (!SameChoice(before.fields.roles[role], fields.roles[role])) {
                return false;
            }
        }
        if (!SameChoice(before.fields.lonText, fields.lonText) ||
            !SameChoice(before.fields.latText, fields.latText)) {
            return false;
        }
        // A line written from an integer field may differ once a later "1.5" makes that field
        // real; a changed type does no harm where no point set the field. Comparing by index
        // relies on new fields being added at the end.
        for (int index = 0; index < before.definition->GetFieldCount(); ++index) {
            if (before.valued[static_cast<std::size_t>(index)] &&
                before.definition->GetFieldDefn(index)->GetType() !=
                    definition->GetFieldDefn(index)->GetType()) {
                return false;
            }
        }
        return true;
    }
};

std::vector<GpxKind> GpxKindsRead(const GpxSurvey& survey, const ImportOptions& options) {
    std::vector<GpxKind> kinds;
    for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
        const bool named = options.layer == GpxPointLayers()[kind].layer;
        // An empty options.layer takes each kind; a layer without points is left out even when
        // named.
        if ((options.layer.empty() || named) && survey.points[kind] > 0) {
            kinds.push_back(static_cast<GpxKind>(kind));
        }
    }
    return kinds;
}

Status CheckGpxFields(const GpxSurvey& survey, const std::vector<GpxKind>& kinds,
                      const ImportOptions& options, bool& plain) {
    for (const GpxKind kind : kinds) {
        // Built for its checks alone and dropped; the first failure ends the loop, while `plain`
        // gathers over the kinds.
        GpxPointReader::Layer layer;
        if (Status made = layer.Make(static_cast<std::size_t>(kind), survey, options, plain);
            !made) {
            return made;
        }
    }
    return {};
}

GpxPointReader::GpxPointReader(const GpxSurvey& survey, const std::filesystem::path& source,
                               ListSink& out, const ImportOptions& options, ImportReport& report,
                               PercentProgress& progress, std::uint64_t progressBase)
    : survey_(survey),
      source_(source),
      out_(out),
      options_(options),
      report_(report),
      progress_(progress),
      progressBase_(progressBase),
      memory_(options.maxMemoryMb) {}

// Defined here, where Layer is complete, as the unique_ptrs in layers_ need for deleting it.
GpxPointReader::~GpxPointReader() = default;

void GpxPointReader::StartElement(std::string_view name, const char* const* attributes) {
    // The element just opened already counts in Depth(), so one less puts gpx at 0 as in
    // GpxPointLayers.
    const std::size_t depth = stream_->Depth() - 1;
    if (kind_ == kGpxKinds) {
        // Counted before the match, so that the counters include the point Begin starts, and also
        // for layers that were not asked for.
        Count(name, depth);
        for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
            const GpxPointLayer& layer = GpxPointLayers()[kind];
            if (depth == layer.depth && name == layer.element &&
                (options_.layer.empty() || options_.layer == layer.layer)) {
                Begin(kind, depth, attributes);
                return;
            }
        }
        return;
    }
    const bool child = depth == pointDepth_ + 1;
    if (child && name == "extensions") {
        // Where the survey has extensions off this stays false, and the elements inside start no
        // field.
        inExtensions_ = survey_.extensions;
    } else if (child || (depth == pointDepth_ + 2 && inExtensions_)) {
        // Slots of earlier points are reused, so elementCount_, not the vector's size, tells how
        // many belong to this point.
        if (elementCount_ == elements_.size()) {
            elements_.emplace_back();
        }
        Element& element = elements_[elementCount_++];
        element.name.assign(name);
        element.extension = !child;
        element.value.clear();
        inField_ = true;
    } else if (inField_ && inExtensions_) {
        // The driver keeps the elements inside an extension as tags in its text.
        std::string& value = elements_[elementCount_ - 1].value;
        value += '<';
        value.append(name);
        // With attributes the tag keeps a space before its closing bracket, since each pair ends
        // in one; without them it closes at once.
        value += *attributes == nullptr ? ">" : " ";
        for (const char* const* attribute = attributes; *attribute != nullptr; attribute += 2) {
            value.append(attribute[0]).append("=\"").append(attribute[1]).append("\" ");
        }
        if (*attributes != nullptr) {
            value += '>';
        }
    }
}

void GpxPointReader::EndElement(std::string_view name) {
    if (kind_ == kGpxKinds) {
        return;
    }
    // The closed element no longer counts in Depth(): for a wpt, opened at depth 1, it is 1 here,
    // and 2 for its ele.
    const std::size_t depth = stream_->Depth();
    const std::size_t fieldDepth = pointDepth_ + (inExtensions_ ? 2 : 1);
    if (depth == pointDepth_) {
        End();
    } else if (inField_ && depth == fieldDepth) {
        inField_ = false;
    } else if (inField_ && depth > fieldDepth && inExtensions_) {
        elements_[elementCount_ - 1].value.append("</").append(name).append(">");
    } else if (depth == pointDepth_ + 1) {
        // The extensions element itself has closed; its last field cleared inField_ before.
        inExtensions_ = false;
    }
}

void GpxPointReader::Text(std::string_view text) {
    // The driver drops the pieces that begin a line in an extension's text.
    if (inField_ && !(inExtensions_ && text.starts_with('\n'))) {
        elements_[elementCount_ - 1].value.append(text);
    }
}

void GpxPointReader::Finish(const std::vector<GpxKind>& kinds) {
    // Write empties the batch only at 64 KiB, so the last lines are still here.
    out_.Write(lines_);
    lines_.clear();
    for (const GpxKind kind : kinds) {
        report_.layers.push_back(
            {LayerName(static_cast<std::size_t>(kind)), features_[static_cast<std::size_t>(kind)]});
    }
    report_.defaults = Defaults(defaults_, report_.points);
    replacedIds_.Report(report_.changes);
}

void GpxPointReader::Count(std::string_view name, std::size_t depth) {
    if (depth == 1 && name == "rte") {
        ++routes_;
        // Point numbers start over in each route; for tracks, segments start over in each track
        // and points in each segment.
        routePoints_ = 0;
    } else if (depth == 1 && name == "trk") {
        ++tracks_;
        segments_ = 0;
    } else if (depth == 2 && name == "trkseg") {
        ++segments_;
        trackPoints_ = 0;
    } else if (depth == 2 && name == "rtept") {
        ++routePoints_;
    } else if (depth == 3 && name == "trkpt") {
        ++trackPoints_;
    }
}

void GpxPointReader::Begin(std::size_t kind, std::size_t depth, const char* const* attributes) {
    kind_ = kind;
    pointDepth_ = depth;
    inExtensions_ = false;
    inField_ = false;
    elementCount_ = 0;
    for (; *attributes != nullptr; attributes += 2) {
        const std::string_view key = attributes[0];
        if (key == "lat") {
            lat_ = CPLAtof(attributes[1]);
        } else if (key == "lon") {
            lon_ = CPLAtof(attributes[1]);
        }
    }
}

GpxPointReader::Layer* GpxPointReader::Current(std::size_t kind) {
    std::unique_ptr<Layer>& current = layers_[kind];
    if (current != nullptr && current->change == survey_.changes[kind]) {
        return current.get();
    }
    auto layer = std::make_unique<Layer>();
    bool plain = true;
    // The old layer stays in place until the new one has passed. With no lines written there is
    // nothing to contradict, so Keeps is not asked.
    if (!layer->Make(kind, survey_, options_, plain) ||
        (current != nullptr && current->lines > 0 && !layer->Keeps(*current))) {
        stale_ = true;
        return nullptr;
    }
    const bool idNamed = !options_.fields[static_cast<std::size_t>(PointField::kId)].empty();
    // The writers share defaults_ and replacedIds_, so what Finish reports spans the layers and
    // their rebuilds.
    layer->writer = std::make_unique<LineWriter>(LayerName(kind), layer->fields, idNamed, defaults_,
                                                 replacedIds_);
    if (current != nullptr) {
        layer->lines = current->lines;
        // Fields are added at the end, so the old flags keep their indices and the new fields
        // start as false.
        std::copy(current->valued.begin(), current->valued.end(), layer->valued.begin());
    }
    current = std::move(layer);
    return current.get();
}

void GpxPointReader::End() {
    const std::size_t kind = kind_;
    // Reset before the early returns, or the next elements would be taken for children of a point
    // already closed.
    kind_ = kGpxKinds;
    if (stale_ || !outcome_) {
        return;
    }
    Layer* layer = Current(kind);
    if (layer == nullptr) {
        return;
    }
    OGRFeature& feature = *layer->feature;
    // Zero-based: the second point of the first route gives 0 and 1. A waypoint has no counter
    // fields, so the values chosen for it are not used.
    const std::array<std::int64_t, 3> counters =
        static_cast<GpxKind>(kind) == GpxKind::kRoutePoint
            ? std::array<std::int64_t, 3>{routes_ - 1, routePoints_ - 1, 0}
            : std::array<std::int64_t, 3>{tracks_ - 1, segments_ - 1, trackPoints_ - 1};
    const int counted = GpxCounterFieldCount(static_cast<GpxKind>(kind));
    for (const int index : layer->used) {
        if (index < counted) {
            feature.SetField(index, static_cast<int>(counters[static_cast<std::size_t>(index)]));
        } else {
            // Otherwise a value of the point before would show in this one when its element is
            // absent.
            feature.UnsetField(index);
        }
    }
    // As the driver sets a field at the end of its element where it has any text, and warns of
    // a date it cannot read.
    for (std::size_t i = 0; i < elementCount_; ++i) {
        const Element& element = elements_[i];
        if (element.value.empty()) {
            continue;
        }
        for (const FilledField& field : layer->filled) {
            if (field.extension == element.extension &&
                (element.extension ? SpellsField(element.name, field.name)
                                   : element.name == field.name)) {
                layer->valued[static_cast<std::size_t>(field.index)] = true;
                if (!field.date) {
                    // SetField converts to the field's type and warns of a text that is no number;
                    // a later element of the same name overwrites an earlier one.
                    feature.SetField(field.index, element.value.c_str());
                } else if (OGRField date; OGRParseXMLDateTime(element.value.c_str(), &date) == 0) {
                    CPLError(CE_Warning, CPLE_AppDefined, "Could not parse %s as a valid dateTime",
                             element.value.c_str());
                }
                break;
            }
        }
    }
    bool fatal = false;
    if (Status written = Write(kind, *layer, fatal); !written) {
        // A stop or an exhausted memory budget ends the parse; a line that cannot be made only
        // marks the reader stale, and the stream runs on.
        if (fatal) {
            outcome_ = written;
            stream_->Stop();
        } else {
            lineFailure_ = written;
            stale_ = true;
        }
    }
}

Status GpxPointReader::Write(std::size_t kind, Layer& layer, bool& fatal) {
    // True while the stop flag and the memory are checked, false from there on; End reads it to
    // tell the two sorts of failure apart.
    fatal = true;
    if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
        return Status::Stopped();
    }
    if (memory_.Exceeded()) {
        return Status::Error(
            PathError("Cannot read", source_, OverBudget(memory_.Taken(), options_.maxMemoryMb)));
    }
    fatal = false;
    progress_.Done(progressBase_ + WatchedReadPosition());
    // number_ runs on across the layers while features_ counts within one; both go up even if the
    // feature is refused.
    if (Status set = layer.writer->SetFeature(*layer.feature, ++number_, ++features_[kind]); !set) {
        return set;
    }
    ++report_.points;
    if (Status written = layer.writer->Append(lon_, lat_, lines_); !written) {
        return written;
    }
    ++layer.lines;
    if (lines_.size() >= (1 << 16)) {
        out_.Write(lines_);
        lines_.clear();
    }
    return {};
}

}  // namespace tarvelin::geodata
