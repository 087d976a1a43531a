#include "geodata/xml_stream.h"

// The guard against entity amplification is declared only where expat was built with DTD
// support, as Debian's is.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <cpl_vsi.h>
#include <expat.h>

#include <array>

#include "core/number_text.h"
#include "geodata/watched_files.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace {

constexpr int kBlockBytes = 1 << 16;
// Expat's own guard, for a parser that would let entities through: text may grow to at most
// ten times the bytes that were read once it is past 1 MB.
constexpr float kMaxAmplification = 10.0F;
constexpr unsigned long long kAmplificationThreshold = 1 << 20;

// The names the program itself makes for reading a source: a local path, or one of GDAL's
// archive readers over such a name. Never a network file system, whatever the caller passed.
bool IsLocalReadName(std::string_view name) {
    for (const std::string_view archive : {"/vsigzip/", "/vsizip/"}) {
        if (name.starts_with(archive)) {
            name.remove_prefix(archive.size());
            if (name.starts_with('{')) {
                name.remove_prefix(1);
            }
            return IsLocalReadName(name);
        }
    }
    return name.starts_with('/') &&
           (!name.starts_with("/vsi") || name.starts_with(std::string(kWatchedPrefix) + "/"));
}

// Nothing outside the file is ever read.
int RefuseExternalEntity(XML_Parser /*parser*/, const char* /*context*/, const char* /*base*/,
                         const char* /*system*/, const char* /*publicId*/) {
    return XML_STATUS_ERROR;
}

struct VsiCloser {
    void operator()(VSILFILE* file) const { static_cast<void>(VSIFCloseL(file)); }
};

}  // namespace

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct XmlStream::Parser {
    XML_Parser expat = XML_ParserCreate(nullptr);
    ~Parser() {
        if (expat != nullptr) {
            XML_ParserFree(expat);
        }
    }
};

XmlStream::XmlStream(XmlHandler& handler, XmlLimits limits)
    : handler_(handler), limits_(limits), parser_(std::make_unique<Parser>()) {
    XML_Parser expat = parser_->expat;
    if (expat == nullptr) {
        return;
    }
    XML_SetUserData(expat, this);
    XML_SetElementHandler(expat, &XmlStream::OnStart, &XmlStream::OnEnd);
    XML_SetCharacterDataHandler(expat, &XmlStream::OnText);
    XML_SetEntityDeclHandler(expat, &XmlStream::OnEntityDeclaration);
    XML_SetExternalEntityRefHandler(expat, RefuseExternalEntity);
    XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(expat, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(expat, kAmplificationThreshold);
}

XmlStream::~XmlStream() = default;

Status XmlStream::Read(const std::string& name, const std::filesystem::path& shown) {
    XML_Parser expat = parser_->expat;
    if (expat == nullptr) {
        return Status::Error(PathError("Cannot read", shown, "out of memory"));
    }
    if (!IsLocalReadName(name)) {
        return Status::Error(PathError("Cannot read", shown, "not a local file"));
    }
    const std::unique_ptr<VSILFILE, VsiCloser> file(VSIFOpenL(name.c_str(), "rb"));
    if (!file) {
        return Status::Error(PathError("Cannot open", shown, "the file cannot be opened"));
    }
    for (bool last = false; !last && !stopped_;) {
        void* block = XML_GetBuffer(expat, kBlockBytes);
        if (block == nullptr) {
            return Status::Error(PathError("Cannot read", shown, "out of memory"));
        }
        const std::size_t got = VSIFReadL(block, 1, kBlockBytes, file.get());
        // Some of GDAL's readers (gzip) say where the end is only once a read found nothing.
        last = got == 0;
        if (last && VSIFEofL(file.get()) == 0) {
            return Status::Error(PathError("Cannot read", shown, "a read failed"));
        }
        if (XML_ParseBuffer(expat, static_cast<int>(got), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            if (stopped_ && failure_.empty()) {
                return {};
            }
            if (failure_.empty()) {
                failure_ = Where() + ": " + XML_ErrorString(XML_GetErrorCode(expat));
            }
            return Status::Error(PathError("Cannot read", shown, failure_));
        }
    }
    return {};
}

void XmlStream::Fail(std::string_view reason) {
    if (failure_.empty()) {
        failure_ = Where() + ": " + std::string(reason);
    }
    Stop();
}

void XmlStream::Stop() {
    if (!stopped_) {
        stopped_ = true;
        XML_StopParser(parser_->expat, XML_FALSE);
    }
}

std::uint64_t XmlStream::Line() const { return XML_GetCurrentLineNumber(parser_->expat); }

std::uint64_t XmlStream::Column() const { return XML_GetCurrentColumnNumber(parser_->expat) + 1; }

std::uint64_t XmlStream::Offset() const {
    const XML_Index index = XML_GetCurrentByteIndex(parser_->expat);
    return index < 0 ? 0 : static_cast<std::uint64_t>(index);
}

std::string XmlStream::Where() const {
    return "line " + DecimalText(Line()) + ", column " + DecimalText(Column());
}

void XmlStream::OnStart(void* self, const char* name, const char** attributes) {
    auto& stream = *static_cast<XmlStream*>(self);
    if (stream.stopped_) {
        return;
    }
    if (++stream.depth_ > stream.limits_.maxDepth) {
        stream.Fail("elements are nested more than " + DecimalText(stream.limits_.maxDepth) +
                    " deep");
        return;
    }
    stream.handler_.StartElement(name, attributes);
}

void XmlStream::OnEnd(void* self, const char* name) {
    auto& stream = *static_cast<XmlStream*>(self);
    if (stream.stopped_) {
        return;
    }
    --stream.depth_;
    stream.handler_.EndElement(name);
}

void XmlStream::OnText(void* self, const char* text, int length) {
    auto& stream = *static_cast<XmlStream*>(self);
    if (!stream.stopped_) {
        stream.handler_.Text({text, static_cast<std::size_t>(length)});
    }
}

void XmlStream::OnEntityDeclaration(void* self, const char* /*name*/, int /*parameter*/,
                                    const char* /*value*/, int /*length*/, const char* /*base*/,
                                    const char* /*system*/, const char* /*publicId*/,
                                    const char* /*notation*/) {
    static_cast<XmlStream*>(self)->Fail("the document type declares entities, which are not read");
}

}  // namespace tarvelin::geodata
