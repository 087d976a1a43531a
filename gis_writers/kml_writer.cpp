/*
 * Writes the document's head in Start(), but holds back the Schema and the opening of the Folder
 * until the first placemark. Start() also splits the fields into the name, the description and the
 * rest, and Write() follows that split for each point. folderStarted_ carries the state on to
 * Finish(), which opens the folder itself when no point came, so that the closing tags match.
 */
#include "gis_writers/kml_writer.h"

#include "core/ascii.h"
#include "gis_writers/gis_numbers.h"
#include "gis_writers/xml_text.h"
#include "io/output_file.h"

namespace tarvelin {

namespace {

// The layer's name as KML readers take it for the Schema's id: every ASCII byte but a letter,
// a digit, '_' and '.' replaced by '_'.
std::string ElementName(std::string_view name) {
    std::string cleaned(name);
    // "my layer/1" becomes "my_layer_1". With '&', '<' and quotes gone too, the result can go into
    // tags and attributes without escaping.
    for (char& c : cleaned) {
        // Where char is signed, a byte from 0x80 on would be negative and pass the test below; the
        // cast keeps UTF-8 letters whole.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && !IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '.') {
            c = '_';
        }
    }
    return cleaned;
}

const char* KmlType(FieldType type) {
    switch (type) {
        case FieldType::kInteger:
            return "int";
        case FieldType::kReal:
            return "float";
        case FieldType::kText:
        // Declared as a string like a text, while its value is still written in decimals.
        case FieldType::kInteger64:
            break;
    }
    return "string";
}

std::string_view WithoutLeadingSpaces(std::string_view text) {
    // For an empty text or one of spaces alone the search gives npos, which substr would throw on;
    // the smaller of the two gives an empty view. Tabs and line ends stay.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace

KmlWriter::KmlWriter(OutputFile& out, const GisWriterSettings& settings)
    : GisWriter(out), layer_(ElementName(settings.layer)) {
    if (layer_ != settings.layer) {
        Warn("Layer name '" + settings.layer + "' adjusted to '" + layer_ + "' for XML validity.");
    }
}

void KmlWriter::Start() {
    name_.reset();
    description_.reset();
    data_.clear();
    for (std::size_t field = 0; field < Fields().size(); ++field) {
        const char* name = Fields()[field].name;
        // Case is ignored here, so a field "Name" also becomes the placemark's <name>.
        if (EqualIgnoringAsciiCase(name, "name")) {
            name_ = field;
        } else if (EqualIgnoringAsciiCase(name, "description")) {
            description_ = field;
        } else {
            data_.push_back(field);
        }
    }
    Out().Write(
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "<Document id=\"root_doc\">\n");
}

// The field must be set and not a real, as TextOf() looks only at the text or the integer.
void KmlWriter::AppendElement(const char* element, std::size_t field) {
    feature_.append("\t<").append(element).append(">");
    AppendXmlText(feature_, WithoutLeadingSpaces(TextOf(field)));
    feature_.append("</").append(element).append(">\n");
}

Status KmlWriter::Write(double lon, double lat) {
    feature_.clear();
    if (!folderStarted_) {
        // The Schema declares only the fields in data_, so it is left out when there are none.
        if (!data_.empty()) {
            feature_.append("<Schema name=\"").append(layer_).append("\" id=\"").append(layer_);
            feature_.append("\">\n");
            for (const std::size_t field : data_) {
                feature_.append("\t<SimpleField name=\"");
                AppendXmlText(feature_, Fields()[field].name);
                feature_.append("\" type=\"").append(KmlType(Fields()[field].type));
                feature_.append("\"></SimpleField>\n");
            }
            feature_.append("</Schema>\n");
        }
        feature_.append("<Folder><name>").append(layer_).append("</name>\n");
        folderStarted_ = true;
    }
    feature_.append("  <Placemark>\n");
    if (name_ && ValueOf(*name_).set) {
        AppendElement("name", *name_);
    }
    if (description_ && ValueOf(*description_).set) {
        AppendElement("description", *description_);
    }
    bool anyData = false;
    for (const std::size_t field : data_) {
        if (!ValueOf(field).set) {
            continue;
        }
        // Opened at the first value that is set, so a placemark without one gets no empty
        // <ExtendedData>. The URL is '#' and the Schema's id, both made from layer_, and has to
        // keep matching it.
        if (!anyData) {
            feature_.append("\t<ExtendedData><SchemaData schemaUrl=\"#").append(layer_);
            feature_.append("\">\n");
            anyData = true;
        }
        feature_.append("\t\t<SimpleData name=\"");
        AppendXmlText(feature_, Fields()[field].name);
        feature_.append("\">");
        // A real is formatted here because TextOf() does not handle one.
        if (Fields()[field].type == FieldType::kReal) {
            AppendShortReal(feature_, ValueOf(field).real);
        } else {
            AppendXmlText(feature_, WithoutLeadingSpaces(TextOf(field)));
        }
        feature_.append("</SimpleData>\n");
    }
    if (anyData) {
        feature_.append("\t</SchemaData></ExtendedData>\n");
    }
    feature_.append("      <Point><coordinates>");
    AppendCoordinatePair(feature_, lon, lat, ',');
    feature_.append("</coordinates></Point>\n  </Placemark>\n");
    Out().Write(feature_);
    return {};
}

void KmlWriter::Finish() {
    // Only Write() opens the folder otherwise, so a layer without points has it opened here,
    // without a Schema.
    if (!folderStarted_) {
        Out().Write("<Folder><name>" + layer_ + "</name>\n");
    }
    Out().Write("</Folder>\n</Document></kml>\n");
}

}  // namespace tarvelin
