#include "geodata/gpx_survey.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>

#include <cmath>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "geodata/list_texts.h"
#include "geodata/xml_stream.h"

namespace tarvelin::geodata {

namespace {

// The driver parses blocks of this size, and gives up on a file where one block makes its text
// handler run this often (its guard against entity expansion), where this many blocks in a row
// bring no event at all, or where one element's text grows beyond this.
constexpr std::uint64_t kDriverBlock = 8192;
constexpr std::uint64_t kDriverTextCalls = 8192;
constexpr std::uint64_t kDriverSilentBlocks = 10;
constexpr std::size_t kDriverTextBytes = 100000;
constexpr int kDriverMostFields = 100;
// The driver decides whether it reads <extensions> from the first megabyte it parses, and
// whether a file is a GPX at all from its first 50 blocks.
constexpr std::uint64_t kDriverExtensionsLook = 1024 * 1024;
constexpr std::uint64_t kDriverRootLook = 50 * kDriverBlock;
// The driver reads two links a point and warns at a third.
constexpr int kDriverLinks = 2;
// The names of elements of points that are no field of the driver's, kept to be compared with
// the extension fields at the end.
constexpr std::size_t kMostLooseNames = 10000;
constexpr std::size_t kMostChildren = 10000;
// Where the own reader cannot tell the driver's block boundaries exactly, it keeps this far
// from the driver's bounds and leaves the file to the driver beyond them.
constexpr std::uint64_t kMargin = 2 * kDriverBlock;

// The names the driver takes for its own fields, looked up without a copy.
using Names = std::set<std::string, std::less<>>;

class Surveyor : public XmlHandler {
  public:
    Surveyor(GpxSurvey& survey, const std::atomic<bool>* stop, const std::function<void()>& stepped)
        : survey_(survey), stop_(stop), stepped_(stepped) {}

    void Attach(XmlStream& stream) { stream_ = &stream; }
    bool Stopped() const { return stopped_; }

    void StartElement(std::string_view name, const char* const* attributes) override {
        Event();
        const std::size_t depth = stream_->Depth() - 1;
        if (depth == 0) {
            Root(name, attributes);
            return;
        }
        if (depth < kNamedDepths) {
            names_[depth].assign(name);
        }
        if (name == "extensions" && !survey_.extensions) {
            // The driver looks for it only in its first megabyte; near that end the block
            // that holds the tag decides, which is not told here.
            const std::uint64_t at = stream_->Offset();
            if (at + kMargin < kDriverExtensionsLook) {
                survey_.extensions = true;
            } else if (at < kDriverExtensionsLook + kMargin) {
                Leave();
            }
        }
        if (IsGpxStructure(LocalName(name))) {
            Structure(name, depth, attributes);
            return;
        }
        if (point_ == nullptr) {
            return;
        }
        if (depth == pointDepth_ + 1) {
            Child(name);
        } else if (depth == pointDepth_ + 2 && inExtensions_) {
            ExtensionChild(name);
        }
    }

    void EndElement(std::string_view /*name*/) override {
        Event();
        const std::size_t depth = stream_->Depth();
        if (point_ == nullptr) {
            return;
        }
        if (depth == pointDepth_) {
            point_ = nullptr;
        } else if (depth == pointDepth_ + 1) {
            inExtensions_ = false;
            field_.clear();
        } else if (depth == pointDepth_ + 2 && extension_ != nullptr) {
            const GuessedType type = Guessed(extension_->type, value_);
            if (type != extension_->type) {
                extension_->type = type;
                ++survey_.changes[pointKind_];
            }
            extension_ = nullptr;
            field_.clear();
        }
    }

    void Text(std::string_view text) override {
        const std::uint64_t block = stream_->Offset() / kDriverBlock;
        if (block != textBlock_) {
            textBlock_ = block;
            textCalls_ = 0;
        }
        // Two neighbouring blocks of the file may fall into one of the driver's.
        if (++textCalls_ * 4 >= kDriverTextCalls) {
            Leave();
        }
        Event();
        if (point_ == nullptr || field_.empty()) {
            return;
        }
        textBytes_ += text.size();
        if (textBytes_ + kMargin > kDriverTextBytes) {
            Leave();
        }
        // The driver guesses from all the text, that of elements inside included.
        if (extension_ != nullptr) {
            value_.append(text);
        }
    }

    // At the end of the file: whether it kept to the plain form.
    void Finish(std::uint64_t size) {
        Gap(size);
        if (!rootSeen_) {
            Leave();
        }
        if (!survey_.extensions) {
            for (auto& fields : survey_.fields) {
                fields.clear();
            }
        }
        for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
            // An element outside <extensions> that spells an extension field fills it too.
            for (const GpxExtensionField& field : survey_.fields[kind]) {
                if (loose_[kind].count(field.name) > 0) {
                    Leave();
                }
            }
        }
        survey_.plain = plain_;
    }

  private:
    static constexpr std::size_t kNamedDepths = 3;

    // The driver's counter of blocks without an event, which it resets at each event.
    void Event() { Gap(stream_->Offset()); }
    void Gap(std::uint64_t at) {
        const std::uint64_t block = at / kDriverBlock;
        if (block > lastEventBlock_ + kDriverSilentBlocks / 2) {
            Leave();
        }
        lastEventBlock_ = block;
    }

    void Leave() {
        plain_ = false;
        stream_->Stop();
    }

    void Root(std::string_view name, const char* const* attributes) {
        rootSeen_ = true;
        if (name != "gpx" || stream_->Offset() + kMargin > kDriverRootLook) {
            Leave();
            return;
        }
        for (; *attributes != nullptr; attributes += 2) {
            const std::string_view key = attributes[0];
            if (key == "version") {
                survey_.version = attributes[1];
            } else if (key == "xmlns:ogr") {
                survey_.extensions = true;
            }
        }
        if (survey_.version != "1.0" && survey_.version != "1.1") {
            Leave();
            return;
        }
        for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
            const GpxDefinition own =
                GpxLayerDefinition(static_cast<GpxKind>(kind), survey_.version, {});
            for (int i = 0; i < own->GetFieldCount(); ++i) {
                ownFields_[kind].insert(own->GetFieldDefn(i)->GetNameRef());
            }
        }
    }

    // A wpt, rte, rtept, trk, trkseg or trkpt: only where the schema has it, in its order.
    void Structure(std::string_view name, std::size_t depth, const char* const* attributes) {
        if (point_ != nullptr) {
            Leave();
            return;
        }
        for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
            const GpxPointLayer& layer = GpxPointLayers()[kind];
            if (name == layer.element) {
                if (depth != layer.depth || (depth > 1 && names_[depth - 1] != layer.container) ||
                    (depth > 2 && names_[1] != "trk") || kind < phase_) {
                    Leave();
                    return;
                }
                Point(kind, depth, attributes);
                return;
            }
        }
        const bool placed = ((name == "rte" || name == "trk") && depth == 1) ||
                            (name == "trkseg" && depth == 2 && names_[1] == "trk");
        if (!placed) {
            Leave();
        }
    }

    void Point(std::size_t kind, std::size_t depth, const char* const* attributes) {
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            stream_->Stop();
            return;
        }
        int numbers = 0;
        for (; *attributes != nullptr; attributes += 2) {
            const std::string_view key = attributes[0];
            if (key == "lat" || key == "lon") {
                // Anything else the driver reads as atof does, or leaves the point out.
                numbers += IsNumberText(attributes[1]) && std::isfinite(CPLAtof(attributes[1]));
            }
        }
        if (numbers != 2) {
            Leave();
            return;
        }
        phase_ = kind;
        point_ = &GpxPointLayers()[kind];
        pointKind_ = kind;
        pointDepth_ = depth;
        links_ = 0;
        children_ = 0;
        ++survey_.points[kind];
        if (stepped_) {
            stepped_();
        }
    }

    // A point's fields are held until it ends; one of more elements than any GPX has is the
    // driver's to read.
    void Bound() {
        if (++children_ > kMostChildren) {
            Leave();
        }
    }

    void Child(std::string_view name) {
        textBytes_ = 0;
        Bound();
        if (name == "extensions") {
            inExtensions_ = true;
            return;
        }
        if (name == "link" && (++links_ > kDriverLinks || survey_.version == "1.0")) {
            Leave();
            return;
        }
        if (ownFields_[pointKind_].count(name) > 0) {
            field_.assign(name);
        } else {
            // Only a bound on what the survey holds: such a file is the driver's to read.
            if (loose_[pointKind_].insert(ExtensionFieldName(name)).second &&
                loose_[pointKind_].size() > kMostLooseNames) {
                Leave();
            }
        }
    }

    void ExtensionChild(std::string_view name) {
        textBytes_ = 0;
        Bound();
        field_ = ExtensionFieldName(name);
        if (ownFields_[pointKind_].count(name) > 0 || ownFields_[pointKind_].count(field_) > 0 ||
            name == "link" || name == "extensions") {
            Leave();
            return;
        }
        std::vector<GpxExtensionField>& fields = survey_.fields[pointKind_];
        auto [at, added] = fieldIndex_[pointKind_].try_emplace(field_, fields.size());
        if (added) {
            fields.push_back({field_, GuessedType::kInteger});
            ++survey_.changes[pointKind_];
            if (ownFields_[pointKind_].size() + fields.size() + 1 >=
                static_cast<std::size_t>(kDriverMostFields)) {
                Leave();
                return;
            }
        }
        extension_ = &fields[at->second];
        value_.clear();
    }

    GpxSurvey& survey_;
    const std::atomic<bool>* stop_;
    const std::function<void()>& stepped_;
    XmlStream* stream_ = nullptr;
    bool plain_ = true;
    bool stopped_ = false;
    bool rootSeen_ = false;
    std::array<std::string, kNamedDepths> names_;
    std::array<Names, kGpxKinds> ownFields_;
    std::array<Names, kGpxKinds> loose_;
    std::array<std::unordered_map<std::string, std::size_t>, kGpxKinds> fieldIndex_;
    std::size_t phase_ = 0;
    const GpxPointLayer* point_ = nullptr;
    std::size_t pointKind_ = 0;
    std::size_t pointDepth_ = 0;
    int links_ = 0;
    std::size_t children_ = 0;
    bool inExtensions_ = false;
    std::string field_;  // the field whose element is open, empty for none
    GpxExtensionField* extension_ = nullptr;
    std::string value_;
    std::size_t textBytes_ = 0;
    std::uint64_t textBlock_ = 0;
    std::uint64_t textCalls_ = 0;
    std::uint64_t lastEventBlock_ = 0;
};

// The survey's events, and after each the companion's.
class Both : public XmlHandler {
  public:
    Both(Surveyor& surveyor, GpxSurveyCompanion& companion)
        : surveyor_(surveyor), companion_(companion) {}
    void StartElement(std::string_view name, const char* const* attributes) override {
        surveyor_.StartElement(name, attributes);
        companion_.StartElement(name, attributes);
    }
    void EndElement(std::string_view name) override {
        surveyor_.EndElement(name);
        companion_.EndElement(name);
    }
    void Text(std::string_view text) override {
        surveyor_.Text(text);
        companion_.Text(text);
    }

  private:
    Surveyor& surveyor_;
    GpxSurveyCompanion& companion_;
};

}  // namespace

Status SurveyGpx(const std::string& name, const std::filesystem::path& shown,
                 const std::atomic<bool>* stop, const std::function<void()>& stepped,
                 GpxSurveyCompanion* companion, GpxSurvey& survey) {
    survey = {};
    Surveyor surveyor(survey, stop, stepped);
    std::optional<Both> both;
    if (companion != nullptr) {
        both.emplace(surveyor, *companion);
    }
    XmlStream stream(both ? static_cast<XmlHandler&>(*both) : surveyor);
    surveyor.Attach(stream);
    if (companion != nullptr) {
        companion->Attach(stream);
    }
    // A file the stream refuses or cannot parse is the driver's to report on.
    const bool parsed = stream.Read(name, shown).Ok();
    if (surveyor.Stopped()) {
        return Status::Stopped();
    }
    if (!parsed || stream.Stopped()) {
        survey.plain = false;
        return {};
    }
    VSIStatBufL info;
    surveyor.Finish(VSIStatL(name.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size)
                                                       : 0);
    return {};
}

}  // namespace tarvelin::geodata
