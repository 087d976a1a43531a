#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tarvelin::geodata {

// What a streaming reader of an XML format hears, in the order of the file. Names are as the
// file spells them, prefix and all ("gpx:wpt"): no namespace is resolved.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // `attributes` as expat gives them: name, value, name, value, ..., null.
    virtual void StartElement(std::string_view name, const char* const* attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    // A piece of text; one run of text between two tags may come in several pieces.
    virtual void Text(std::string_view text) = 0;
};

// The bounds a hostile file meets besides those of expat itself.
struct XmlLimits {
    std::size_t maxDepth = 256;  // elements open at once
};

// "wpt" of "gpx:wpt".
std::string_view LocalName(std::string_view name);

// Reads one XML file front to back through GDAL's virtual file functions, so that a name GDAL
// reaches (the read watch's, /vsigzip/, /vsizip/) is read as GDAL's drivers read it, and gives
// its events to a handler. Hostile files are refused rather than obeyed: a document type that
// declares any entity (the way to external files and to billion laughs) fails, no external
// entity or DTD is ever loaded, expat's amplification guard is tightened beside that, and
// nesting deeper than the limit fails. Nothing is held but the block being parsed.
class XmlStream {
  public:
    explicit XmlStream(XmlHandler& handler, XmlLimits limits = {});
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses the file GDAL reaches as `name` to its end, or until a handler stops or fails it.
    // A failure is "Cannot read "<shown>": line N, column M: <reason>", the reason expat's own
    // for a file that is not well-formed.
    Status Read(const std::string& name, const std::filesystem::path& shown);

    // From a handler: the reading ends; Read fails with `reason` at the current line.
    void Fail(std::string_view reason);
    // From a handler: the reading ends and Read succeeds; the rest of the file is not read.
    void Stop();
    bool Stopped() const { return stopped_; }

    // Where the parser is, from 1, for a handler's messages.
    std::uint64_t Line() const;
    std::uint64_t Column() const;
    // The offset in the file where the current event begins.
    std::uint64_t Offset() const;
    // The elements open, the one just begun included.
    std::size_t Depth() const { return depth_; }

  private:
    struct Parser;
    static void OnStart(void* self, const char* name, const char** attributes);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* text, int length);
    static void OnEntityDeclaration(void* self, const char* name, int parameter, const char* value,
                                    int length, const char* base, const char* system,
                                    const char* publicId, const char* notation);

    std::string Where() const;

    XmlHandler& handler_;
    XmlLimits limits_;
    std::unique_ptr<Parser> parser_;
    std::size_t depth_ = 0;
    bool stopped_ = false;
    std::string failure_;  // set once: the first reason wins
};

}  // namespace tarvelin::geodata
