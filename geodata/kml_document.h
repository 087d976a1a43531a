#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geodata/kml_coordinates.h"
#include "geodata/xml_stream.h"

namespace tarvelin::geodata {

// The structure of a KML document as GDAL's LIBKML driver makes layers and features of it,
// heard one placemark at a time. Whatever this reader cannot give exactly as the driver does (a
// network link, an overlay, a model, a camera, a track, an element it does not know, a layer
// whose placemarks the file does not hold together, a schema declared after its use) makes it
// hand the file over to the driver instead.

struct KmlSchema {
    std::optional<std::string> id;
    std::optional<std::string> name;
    // Each field's name ("Unknown" when it has none) and type ("string" when it has none).
    std::vector<std::pair<std::string, std::string>> fields;
};

// A geometry as libkml holds it: the positions of a point, a line or a ring; the rings of a
// polygon (its outer one first where it has one); the parts of a multi-geometry.
struct KmlGeometry {
    enum class Kind { kPoint, kLineString, kLinearRing, kPolygon, kMulti };
    Kind kind = Kind::kPoint;
    std::vector<KmlPosition> positions;
    std::vector<KmlGeometry> parts;
    bool outer = false;  // a polygon's first part is its outer ring
};

struct KmlPlacemark {
    std::optional<std::string> name;
    std::optional<std::string> description;
    bool extendedData = false;
    bool schemaData = false;                                      // any <SchemaData>
    std::optional<std::string> schemaUrl;                         // the first <SchemaData>'s
    std::vector<std::pair<std::string, std::string>> simpleData;  // of every <SchemaData>
    std::vector<std::string> dataNames;                           // every named <Data>
    std::vector<std::pair<std::string, std::string>> dataValues;  // those with a <value>
    std::optional<KmlGeometry> geometry;
};

struct KmlLayer {
    std::size_t index = 0;  // in the driver's order of layers
    std::string name;       // as the driver names it, unique in any case
    // A Document's own schemas make its layer's fields: it then reads no placemark's.
    std::vector<KmlSchema> schemas;
};

class KmlPlacemarks {
  public:
    virtual ~KmlPlacemarks() = default;
    // A placemark of `layer`, in the file's order, which is that of the driver's layers.
    virtual void Placemark(const KmlLayer& layer, const KmlPlacemark& placemark) = 0;
};

class KmlDocument : public XmlHandler {
  public:
    // `stem` names the layer of placemarks that no container names (GDAL's basename of the
    // source); `kmlFile` is a .kml file rather than the document of a KMZ.
    KmlDocument(KmlPlacemarks& placemarks, std::string stem, bool kmlFile)
        : placemarks_(placemarks), stem_(std::move(stem)), kmlFile_(kmlFile) {}

    // The stream to stop when the driver must read the file.
    void Attach(XmlStream& stream) { stream_ = &stream; }

    void StartElement(std::string_view name, const char* const* attributes) override;
    void EndElement(std::string_view name) override;
    void Text(std::string_view text) override;

    // Ends the reading: the driver is to read the file, for `reason`.
    void HandOver(std::string reason);
    // Why the driver is to read the file; empty while this reader can.
    const std::string& HandOverReason() const { return handOver_; }

    // The root Document's schema that a schemaUrl names, as the driver looks it up; null where
    // it finds none (in a KMZ it finds none).
    const KmlSchema* FindSchema(const std::string& url) const;

  private:
    enum class Role {
        kTop,
        kKml,
        kContainer,
        kPlacemark,
        kExtendedData,
        kData,
        kSchemaData,
        kSchema,
        kText,
        kGeometry,
        kBoundary,
    };
    // Where the text of a kText element goes.
    enum class TextOf { kName, kDescription, kValue, kSimpleData, kCoordinates };

    struct Container {
        bool document = false;
        std::optional<std::string> name;
        std::size_t features = 0;          // child features so far
        std::size_t indexInParent = 0;     // among its parent's features
        std::optional<std::size_t> layer;  // made once its first child feature begins
        std::vector<KmlSchema> schemas;
    };

    struct Frame {
        Role role = Role::kTop;
        TextOf text = TextOf::kName;
    };

    void StartInKml(std::string_view name);
    void StartInContainer(std::string_view name, const char* const* attributes);
    void StartInPlacemark(std::string_view name);
    void StartInGeometry(std::string_view name);
    void StartInExtendedData(std::string_view name, const char* const* attributes);
    void StartContainer(bool document);
    void StartPlacemark();
    void StartGeometry(KmlGeometry::Kind kind);
    void StartText(TextOf text);
    void EndText(TextOf text);
    void EndGeometry();
    void EndPlacemark();
    void EndContainer();
    // The layer of `container` (the innermost but the placemarks' own for the root), made as
    // the driver makes it where there is none yet; null where it must be handed over.
    const KmlLayer* LayerOf(std::size_t container, bool forPlacemark);
    std::string UniqueName(const std::string& name) const;
    // Counts a child feature of the innermost container.
    std::size_t NextFeatureIndex();

    KmlPlacemarks& placemarks_;
    std::string stem_;
    bool kmlFile_;
    XmlStream* stream_ = nullptr;
    std::string handOver_;
    std::vector<Frame> frames_;
    std::vector<Container> containers_;
    std::vector<KmlLayer> layers_;
    std::vector<KmlSchema> rootSchemas_;
    bool rootDocument_ = false;
    bool placemarkSeen_ = false;
    std::optional<std::size_t> lastLayer_;
    std::size_t ignoredDepth_ = 0;
    std::string text_;
    KmlPlacemark placemark_;
    std::vector<KmlGeometry> geometries_;  // open geometries, innermost last
    std::optional<std::string> dataName_;
    std::optional<std::string> dataValue_;
    std::optional<std::string> simpleName_;
    KmlSchema schema_;
    bool outerBoundary_ = false;  // the boundary being read is the outer one
    std::size_t boundaryRings_ = 0;
    std::size_t placemarkLayer_ = 0;
};

}  // namespace tarvelin::geodata
