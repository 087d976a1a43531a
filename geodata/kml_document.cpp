/*
 * Turns the XML events of a KML into layers and placemarks, and gives the file up with a reason
 * once it meets something outside the forms it reads. The start of an element pushes a frame whose
 * role decides which children are read, or begins an ignored stretch, or hands over; the matching
 * end undoes this and moves what was gathered one level up. Open containers and geometries stand
 * on stacks of their own beside the frames. A layer takes its container's name and schemas when it
 * is made, so both have to come first. A finished placemark goes out through placemarks_ at once.
 */
#include "geodata/kml_document.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ascii.h"
#include "core/number_text.h"

namespace tarvelin::geodata {

namespace {

using namespace std::string_view_literals;

// A text is held whole until its element ends: a longer one, which no placemark of points
// needs, goes to the driver, whose appetite for it the budget bounds.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{64} << 20;

// What a feature may hold besides the parts read, which gives no field or geometry of the
// driver's that an import reads: styles, views, times, addresses and the like.
constexpr std::array kFeatureExtras = {
    "visibility"sv,
    "open"sv,
    "address"sv,
    "phoneNumber"sv,
    "Snippet"sv,
    "snippet"sv,
    "styleUrl"sv,
    "Style"sv,
    "StyleMap"sv,
    "Region"sv,
    "LookAt"sv,
    "TimeStamp"sv,
    "TimeSpan"sv,
    "atom:author"sv,
    "atom:link"sv,
    "Metadata"sv,
    "gx:TimeStamp"sv,
    "gx:TimeSpan"sv,
    "xal:AddressDetails"sv,
    "gx:balloonVisibility"sv,
};
// What a container may hold besides those, that makes no layer or feature.
constexpr std::array kContainerExtras = {"description"sv, "ExtendedData"sv, "Camera"sv};
// What a geometry may hold besides its coordinates, rings or parts.
constexpr std::array kGeometryExtras = {"extrude"sv,    "altitudeMode"sv,      "gx:altitudeMode"sv,
                                        "tessellate"sv, "gx:altitudeOffset"sv, "gx:drawOrder"sv};

// Names are compared whole, with their case and prefix: "gx:TimeSpan" is in a list that has it,
// "timespan" is not.
template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The attributes are pairs of name and value closed by a null, hence the step of 2. A missing
// attribute gives nullopt, which callers can tell from an empty one.
std::optional<std::string> Attribute(const char* const* attributes, const char* wanted) {
    for (; attributes != nullptr && *attributes != nullptr; attributes += 2) {
        if (std::strcmp(attributes[0], wanted) == 0) {
            return std::string(attributes[1]);
        }
    }
    return std::nullopt;
}

// For any other name the callers get nothing, try it among the extras they ignore, and then hand
// over.
std::optional<KmlGeometry::Kind> GeometryKind(std::string_view name) {
    if (name == "Point") {
        return KmlGeometry::Kind::kPoint;
    }
    if (name == "LineString") {
        return KmlGeometry::Kind::kLineString;
    }
    if (name == "LinearRing") {
        return KmlGeometry::Kind::kLinearRing;
    }
    if (name == "Polygon") {
        return KmlGeometry::Kind::kPolygon;
    }
    if (name == "MultiGeometry") {
        return KmlGeometry::Kind::kMulti;
    }
    return std::nullopt;
}

// GDAL trims a container's name of these at both ends to name its layer.
std::string TrimmedName(const std::string& name) {
    constexpr const char* kBlanks = " \n\r\t";
    const std::size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    // Some character is not a blank here, so the second search finds one too: for " a b " first is
    // 1 and the last is 3, which gives the 3 characters "a b".
    return name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
}

// Texts of a .kml that GDAL rewrites before libkml reads the file, wherever they stand.
bool HoldsRewrittenTag(const std::string& text) {
    if (text.find('<') == std::string::npos) {
        return false;
    }
    for (const char* tag : {"<snippet>", "</snippet>", "<coordinates>", "<MultiPolygon>",
                            "<MultiLineString>", "<MultiPoint>"}) {
        if (text.find(tag) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The first reason stays and the stream is stopped once; later calls change nothing. An empty
// handOver_ means that reading goes on, so a reason must never be empty.
void KmlDocument::HandOver(std::string reason) {
    if (handOver_.empty()) {
        handOver_ = std::move(reason);
        if (stream_ != nullptr) {
            stream_->Stop();
        }
    }
}

// A url "#cams" is matched against the ids of the root's schemas and "cams" against their names,
// both without regard to ASCII case, and the first match wins. A url with a '#' further on, such
// as "other.kml#cams", finds nothing.
const KmlSchema* KmlDocument::FindSchema(const std::string& url) const {
    if (!kmlFile_ || !rootDocument_ || url.empty()) {
        return nullptr;
    }
    const bool byId = url.front() == '#';
    if (!byId && url.find('#') != std::string::npos) {
        return nullptr;
    }
    const std::string_view wanted = byId ? std::string_view(url).substr(1) : url;
    for (const KmlSchema& schema : rootSchemas_) {
        if (schema.id && byId) {
            if (EqualIgnoringAsciiCase(*schema.id, wanted)) {
                return &schema;
            }
        } else if (schema.name && !byId && EqualIgnoringAsciiCase(*schema.name, wanted)) {
            return &schema;
        }
    }
    return nullptr;
}

void KmlDocument::StartElement(std::string_view name, const char* const* attributes) {
    // Elements inside an ignored one are only counted, so that its own end brings the depth back
    // to 0: a Style holding an IconStyle goes 1, 2, 1, 0.
    if (ignoredDepth_ > 0) {
        ++ignoredDepth_;
        return;
    }
    if (!handOver_.empty()) {
        return;
    }
    // Without a frame the element is the root; otherwise the innermost open element decides. The
    // role of a text has no case below, so an element inside a text ends in the hand-over.
    const Role role = frames_.empty() ? Role::kTop : frames_.back().role;
    switch (role) {
        case Role::kTop:
            if (name != "kml") {
                return HandOver("its root element is not <kml>");
            }
            frames_.push_back({Role::kKml});
            return;
        case Role::kKml:
            return StartInKml(name);
        case Role::kContainer:
            return StartInContainer(name, attributes);
        case Role::kPlacemark:
            return StartInPlacemark(name);
        case Role::kGeometry:
            return StartInGeometry(name);
        case Role::kBoundary:
            // The name is tested first, so only rings are counted: the first sees 0 and passes, a
            // second in the same boundary sees 1 and hands over.
            if (name != "LinearRing" || boundaryRings_++ > 0) {
                return HandOver("a polygon's boundary holds <" + std::string(name) + ">");
            }
            return StartGeometry(KmlGeometry::Kind::kLinearRing);
        case Role::kExtendedData:
            return StartInExtendedData(name, attributes);
        case Role::kData:
            if (name == "value") {
                return StartText(TextOf::kValue);
            }
            if (name == "displayName") {
                ignoredDepth_ = 1;
                return;
            }
            break;
        case Role::kSchemaData:
            if (name == "SimpleData") {
                // The name has to wait for the end of the text, where EndText drops a value that
                // has none.
                simpleName_ = Attribute(attributes, "name");
                return StartText(TextOf::kSimpleData);
            }
            break;
        case Role::kSchema:
            if (name == "SimpleField") {
                // A field without a name or type still takes its place in the schema, as "Unknown"
                // or "string".
                schema_.fields.emplace_back(Attribute(attributes, "name").value_or("Unknown"),
                                            Attribute(attributes, "type").value_or("string"));
                ignoredDepth_ = 1;  // its display name
                return;
            }
            break;
        default:
            break;
    }
    HandOver("<" + std::string(name) + "> is not read here");
}

void KmlDocument::StartInKml(std::string_view name) {
    if (name == "NetworkLinkControl") {
        ignoredDepth_ = 1;
        return;
    }
    if (!containers_.empty()) {
        return HandOver("<kml> holds more than one feature");
    }
    if (name == "Document" || name == "Folder") {
        rootDocument_ = name == "Document";
        containers_.emplace_back().document = rootDocument_;
        frames_.push_back({Role::kContainer});
        return;
    }
    if (name == "Placemark") {
        // The driver puts a lone placemark into a Document of its own, with no name.
        rootDocument_ = true;
        // StartPlacemark takes the last container as the placemark's own, so one has to stand
        // there first. Having no name, it leaves LayerOf to call the layer by stem_.
        containers_.emplace_back().document = true;
        return StartPlacemark();
    }
    HandOver("<kml> holds <" + std::string(name) + ">");
}

void KmlDocument::StartInContainer(std::string_view name, const char* const* attributes) {
    if (name == "name") {
        return StartText(TextOf::kName);
    }
    if (name == "Placemark") {
        return StartPlacemark();
    }
    if (name == "Folder" || name == "Document") {
        return StartContainer(name == "Document");
    }
    if (name == "Schema") {
        Container& container = containers_.back();
        // LayerOf copies the schemas when it makes the layer, so a later one would be missing
        // there, and a placemark already given out could not have used it. A Schema in a Folder is
        // handed over as well.
        if (!container.document || container.layer || placemarkSeen_) {
            return HandOver("a <Schema> that follows what it describes");
        }
        schema_ = {Attribute(attributes, "id"), Attribute(attributes, "name"), {}};
        frames_.push_back({Role::kSchema});
        return;
    }
    if (IsOneOf(name, kFeatureExtras) || IsOneOf(name, kContainerExtras)) {
        ignoredDepth_ = 1;
        return;
    }
    HandOver("a container holds <" + std::string(name) + ">");
}

void KmlDocument::StartInPlacemark(std::string_view name) {
    if (name == "name") {
        return StartText(TextOf::kName);
    }
    if (name == "description") {
        return StartText(TextOf::kDescription);
    }
    if (name == "ExtendedData") {
        if (placemark_.extendedData) {
            return HandOver("a placemark holds two <ExtendedData>");
        }
        placemark_.extendedData = true;
        frames_.push_back({Role::kExtendedData});
        return;
    }
    if (const std::optional<KmlGeometry::Kind> kind = GeometryKind(name)) {
        return StartGeometry(*kind);
    }
    // The extras of containers are not looked up here: description and ExtendedData are read
    // above, and a Camera in a placemark is handed over.
    if (IsOneOf(name, kFeatureExtras)) {
        ignoredDepth_ = 1;
        return;
    }
    HandOver("a placemark holds <" + std::string(name) + ">");
}

void KmlDocument::StartInGeometry(std::string_view name) {
    KmlGeometry& geometry = geometries_.back();
    switch (geometry.kind) {
        case KmlGeometry::Kind::kMulti:
            if (const std::optional<KmlGeometry::Kind> kind = GeometryKind(name)) {
                return StartGeometry(*kind);
            }
            break;
        case KmlGeometry::Kind::kPolygon:
            if (name == "outerBoundaryIs" || name == "innerBoundaryIs") {
                // EndGeometry needs this when the ring closes, to tell the outer boundary from a
                // hole.
                outerBoundary_ = name == "outerBoundaryIs";
                boundaryRings_ = 0;
                frames_.push_back({Role::kBoundary});
                return;
            }
            break;
        default:
            // Points, lines and rings hold positions themselves. A Polygon or MultiGeometry with
            // coordinates directly in it does not come here and is handed over.
            if (name == "coordinates") {
                return StartText(TextOf::kCoordinates);
            }
            break;
    }
    if (IsOneOf(name, kGeometryExtras)) {
        ignoredDepth_ = 1;
        return;
    }
    HandOver("a geometry holds <" + std::string(name) + ">");
}

void KmlDocument::StartInExtendedData(std::string_view name, const char* const* attributes) {
    if (name == "Data") {
        dataName_ = Attribute(attributes, "name");
        // Keeps the value of the previous Data out, and lets EndElement tell a Data without a
        // value from one whose value is an empty text.
        dataValue_.reset();
        frames_.push_back({Role::kData});
        return;
    }
    if (name == "SchemaData") {
        // The first SchemaData settles the url, even when it has none. The SimpleData of any that
        // follow are still added to the same placemark.
        if (!placemark_.schemaData) {
            placemark_.schemaData = true;
            placemark_.schemaUrl = Attribute(attributes, "schemaUrl");
        }
        frames_.push_back({Role::kSchemaData});
        return;
    }
    HandOver("<ExtendedData> holds <" + std::string(name) + ">");
}

void KmlDocument::StartContainer(bool document) {
    // Has to run while the parent is still the last container: it counts this one among the
    // parent's features and makes the parent's layer before the child can get one.
    const std::size_t index = NextFeatureIndex();
    if (!handOver_.empty()) {
        return;
    }
    Container& container = containers_.emplace_back();
    container.document = document;
    container.indexInParent = index;
    frames_.push_back({Role::kContainer});
}

void KmlDocument::StartGeometry(KmlGeometry::Kind kind) {
    geometries_.emplace_back().kind = kind;
    frames_.push_back({Role::kGeometry});
}

void KmlDocument::StartPlacemark() {
    const std::size_t container = containers_.size() - 1;
    static_cast<void>(NextFeatureIndex());
    const KmlLayer* layer = LayerOf(container, true);
    // LayerOf has handed over in this case, so no placemark is begun.
    if (layer == nullptr) {
        return;
    }
    // Placemarks go out in the order of the file, so a layer cannot be taken up again after a
    // later one. If folder A (layer 0) holds folder B (layer 1) with a placemark, a placemark of A
    // after B sees 0 < 1 and hands over.
    if (lastLayer_ && layer->index < *lastLayer_) {
        return HandOver("the placemarks of layer \"" + layer->name + "\" are not together");
    }
    placemarkLayer_ = layer->index;
    placemarkSeen_ = true;
    placemark_ = {};
    geometries_.clear();
    frames_.push_back({Role::kPlacemark});
}

std::size_t KmlDocument::NextFeatureIndex() {
    // Every container but the root is a layer, made before those of the containers in it.
    if (containers_.size() > 1) {
        static_cast<void>(LayerOf(containers_.size() - 1, false));
    }
    // Gives the number of features before this one, placemarks and containers alike: after two
    // placemarks the next feature gets 2.
    return containers_.back().features++;
}

// Makes the container's layer on the first call and gives the same one afterwards. Null means that
// the root has no layer, either because no placemark asked for it or because the file was handed
// over.
const KmlLayer* KmlDocument::LayerOf(std::size_t index, bool forPlacemark) {
    Container& container = containers_[index];
    if (container.layer) {
        return &layers_[*container.layer];
    }
    if (index == 0 && !forPlacemark) {
        return nullptr;
    }
    std::string name;
    if (index == 0) {
        // The root's placemarks make the driver's first layer, before any container's.
        if (!layers_.empty()) {
            HandOver("placemarks of the root follow a folder");
            return nullptr;
        }
        name = container.name.value_or(stem_);
    } else {
        // An unnamed container is called by its place among its parent's features, such as
        // "Layer2" after two others. A name of blanks only counts as a name and becomes the empty
        // one.
        name = container.name ? TrimmedName(*container.name)
                              : "Layer" + DecimalText(std::uint64_t{container.indexInParent});
    }
    container.layer = layers_.size();
    KmlLayer layer{layers_.size(), UniqueName(name), {}};
    // A Folder's layer gets no schemas, even where a Document around it holds some.
    if (container.document) {
        layer.schemas = container.schemas;
    }
    layers_.push_back(std::move(layer));
    return &layers_.back();
}

// Tries the plain name, then numbers from 2 until one is free. Case is ignored, so after "Cams" a
// layer "cams" becomes "cams (#2)", and one more "cams (#3)".
std::string KmlDocument::UniqueName(const std::string& name) const {
    std::string unique = name;
    for (std::uint64_t number = 2;; ++number) {
        const bool taken = std::any_of(layers_.begin(), layers_.end(), [&](const KmlLayer& layer) {
            return EqualIgnoringAsciiCase(layer.name, unique);
        });
        if (!taken) {
            return unique;
        }
        unique = name + " (#" + DecimalText(number) + ")";
    }
}

// One buffer is enough, since an element inside a text hands over and texts never nest.
void KmlDocument::StartText(TextOf text) {
    text_.clear();
    frames_.push_back({Role::kText, text});
}

void KmlDocument::Text(std::string_view text) {
    if (ignoredDepth_ == 0 && !frames_.empty() && frames_.back().role == Role::kText) {
        // A text may come in several pieces, so the limit is held against their sum, before the
        // piece is added. Blanks between elements don't get this far, as the last frame is then no
        // text.
        if (text_.size() + text.size() > kMaxTextBytes) {
            return HandOver("a text is longer than " + DecimalText(kMaxTextBytes >> 20) + " MB");
        }
        text_.append(text);
    }
}

// The name isn't needed: a start that neither hands over nor falls into an ignored stretch has
// pushed one frame, so the last frame is that of the element now ending. After a hand-over this no
// longer holds, and the frames are left alone.
void KmlDocument::EndElement(std::string_view /*name*/) {
    if (ignoredDepth_ > 0) {
        --ignoredDepth_;
        return;
    }
    if (!handOver_.empty()) {
        return;
    }
    const Frame frame = frames_.back();
    frames_.pop_back();
    switch (frame.role) {
        case Role::kText:
            return EndText(frame.text);
        case Role::kGeometry:
            return EndGeometry();
        case Role::kPlacemark:
            return EndPlacemark();
        case Role::kContainer:
            return EndContainer();
        case Role::kData:
            // The name is noted even without a value, while dataValues takes only pairs that have
            // both. A Data without a name leaves nothing.
            if (dataName_) {
                placemark_.dataNames.push_back(*dataName_);
                if (dataValue_) {
                    placemark_.dataValues.emplace_back(*dataName_, *dataValue_);
                }
            }
            return;
        case Role::kSchema:
            // The copy has to come before the move below, which empties schema_. With one
            // container open the schema is the root's, and FindSchema searches only those.
            containers_.back().schemas.push_back(schema_);
            if (containers_.size() == 1) {
                rootSchemas_.push_back(std::move(schema_));
            }
            return;
        default:
            return;
    }
}

void KmlDocument::EndText(TextOf text) {
    // Checked at the end and not in Text, where a tag could be split between two pieces.
    if (kmlFile_ && HoldsRewrittenTag(text_)) {
        return HandOver("a text holds a tag that GDAL rewrites");
    }
    // The text's own frame is already gone, so the last frame is the element that holds it; a name
    // can only belong to a placemark or a container.
    const bool inPlacemark = !frames_.empty() && frames_.back().role == Role::kPlacemark;
    switch (text) {
        case TextOf::kName:
            if (inPlacemark) {
                placemark_.name = text_;
            } else if (containers_.back().layer) {
                // The layer already carries the earlier name or the one made up for it, and its
                // placemarks may have gone out under that.
                HandOver("a container's name follows what it holds");
            } else {
                containers_.back().name = text_;
            }
            return;
        case TextOf::kDescription:
            placemark_.description = text_;
            return;
        case TextOf::kValue:
            dataValue_ = text_;
            return;
        case TextOf::kSimpleData:
            if (simpleName_) {
                placemark_.simpleData.emplace_back(*simpleName_, text_);
            }
            return;
        case TextOf::kCoordinates:
            // The positions are replaced, so of several coordinates texts in one geometry the last
            // one counts.
            ReadKmlCoordinates(text_, kmlFile_, geometries_.back().positions);
            return;
    }
}

void KmlDocument::EndGeometry() {
    // Taken off the stack first, so that the last geometry is then the one around it, if there is
    // one.
    KmlGeometry geometry = std::move(geometries_.back());
    geometries_.pop_back();
    switch (frames_.back().role) {
        case Role::kPlacemark:
            // As in libkml, the last geometry of a placemark is its geometry.
            placemark_.geometry = std::move(geometry);
            return;
        case Role::kBoundary: {
            KmlGeometry& polygon = geometries_.back();
            // The outer ring goes to the front wherever it stands in the file: inner A, outer B,
            // inner C give the parts B, A, C.
            if (!outerBoundary_) {
                polygon.parts.push_back(std::move(geometry));
            } else if (polygon.outer) {
                HandOver("a polygon has two outer boundaries");
            } else {
                polygon.parts.insert(polygon.parts.begin(), std::move(geometry));
                polygon.outer = true;
            }
            return;
        }
        default:
            // Only a MultiGeometry is left as the parent here. Nested ones keep their nesting,
            // each as a part of the one around it.
            geometries_.back().parts.push_back(std::move(geometry));
            return;
    }
}

void KmlDocument::EndPlacemark() {
    // Set at the end of each placemark, for StartPlacemark to hold the next one's layer against.
    lastLayer_ = placemarkLayer_;
    placemarks_.Placemark(layers_[placemarkLayer_], placemark_);
}

void KmlDocument::EndContainer() {
    // A container without features is a layer too.
    if (containers_.size() > 1) {
        // Has to come before the container is popped, as its name, schemas and place are read from
        // it. The root is left out: it has a layer only if it holds placemarks itself.
        static_cast<void>(LayerOf(containers_.size() - 1, false));
    }
    containers_.pop_back();
}

}  // namespace tarvelin::geodata
