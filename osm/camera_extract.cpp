#include "osm/camera_extract.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <optional>
#include <osmium/io/bzip2_compression.hpp>
#include <osmium/io/gzip_compression.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/ascii.h"
#include "core/quoted_text.h"
#include "osm/camera_points.h"

namespace tarvelin::osm {

namespace {

using osmium::object_id_type;

// Each suffix with the format libosmium is told, so that it never guesses from the content.
struct ExtractSuffix {
    std::string_view suffix;
    const char* format;
};
constexpr ExtractSuffix kSuffixes[] = {
    {".osm.pbf", "pbf"},
    {".osm.gz", "osm.gz"},
    {".osm.bz2", "osm.bz2"},
    {".osm", "osm"},
};

const char* FormatOf(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    for (const ExtractSuffix& known : kSuffixes) {
        if (name.size() > known.suffix.size() &&
            EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - known.suffix.size()),
                                   known.suffix)) {
            return known.format;
        }
    }
    return nullptr;
}

std::string_view TagOr(const osmium::TagList& tags, const char* key, std::string_view otherwise) {
    const char* value = tags[key];
    return value != nullptr ? std::string_view(value) : otherwise;
}

// `direction`, else `camera:direction`.
std::string DirectionTag(const osmium::TagList& tags) {
    return std::string(TagOr(tags, "direction", TagOr(tags, "camera:direction", {})));
}

// The percentage of bytes read over all the reads, told only when it changes.
class ReadProgress {
  public:
    ReadProgress(const std::function<void(int)>& tell, int reads) : tell_(tell), reads_(reads) {}

    void Read(std::size_t offset, std::size_t size) {
        const double part = size == 0 ? 0.0 : std::min(1.0, static_cast<double>(offset) / size);
        Tell(static_cast<int>((done_ + part) * 100 / reads_));
    }
    void ReadDone() {
        ++done_;
        Tell(done_ * 100 / reads_);
    }
    // A read that is not needed after all.
    void Skip() { ReadDone(); }

  private:
    void Tell(int percent) {
        if (tell_ && percent > told_) {
            told_ = percent;
            tell_(percent);
        }
    }

    const std::function<void(int)>& tell_;
    int reads_;
    int done_ = 0;
    int told_ = -1;
};

// One read of the extract, giving each object of the kinds `entities` asks for to `visit`.
template <typename Visit>
void ReadObjects(const osmium::io::File& file, osmium::osm_entity_bits::type entities,
                 ReadProgress& progress, Visit&& visit) {
    osmium::io::Reader reader(file, entities, osmium::io::read_meta::no);
    while (osmium::memory::Buffer buffer = reader.read()) {
        for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
            visit(object);
        }
        progress.Read(reader.offset(), reader.file_size());
    }
    reader.close();
    progress.ReadDone();
}

// A quick "surely not" for the ids the search looks for, so that the nodes and way members of an
// extract, nearly none of them wanted, seldom reach the exact lookups. An id once added stays.
class IdSieve {
  public:
    void Add(object_id_type id) { bits_[Slot(id)] = true; }
    bool MayHold(object_id_type id) const { return bits_[Slot(id)]; }

  private:
    static constexpr int kBits = 20;  // 128 KiB, for some thousands of ids
    static std::size_t Slot(object_id_type id) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15U) >>
                                        (64 - kBits));
    }

    std::vector<bool> bits_ = std::vector<bool>(std::size_t{1} << kBits);
};

class CameraSearch {
  public:
    explicit CameraSearch(const osmium::io::File& file, ReadProgress& progress)
        : file_(file), progress_(progress) {}

    // Everything once: the tagged cameras and the roads they lie on (the nodes come before the
    // ways in an extract), and the devices of the enforcement relations (after both).
    void ReadAll() {
        const auto entities = osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                              osmium::osm_entity_bits::relation;
        ReadObjects(file_, entities, progress_, [this](const osmium::OSMObject& object) {
            switch (object.type()) {
                case osmium::item_type::node:
                    ++found_.nodes;
                    TakeNode(static_cast<const osmium::Node&>(object));
                    break;
                case osmium::item_type::way:
                    ++found_.ways;
                    TakeWay(static_cast<const osmium::Way&>(object));
                    break;
                default:
                    TakeRelation(static_cast<const osmium::Relation&>(object));
                    break;
            }
        });
        SettleWays();
    }

    // The devices without a camera's tag and their roads, known only once the relations were
    // read; on the way the positions the cameras found so far need for a bearing.
    void ReadDevices() {
        const bool untagged = std::ranges::any_of(
            devices_, [this](const auto& device) { return !index_.contains(device.first); });
        if (!untagged) {
            progress_.Skip();
            return;
        }
        const std::vector<object_id_type> wanted = WantedNeighbours();
        const auto entities = osmium::osm_entity_bits::node | osmium::osm_entity_bits::way;
        ReadObjects(file_, entities, progress_, [this, &wanted](const osmium::OSMObject& object) {
            if (object.type() == osmium::item_type::node) {
                // The first read took every tagged camera: only the sieve's nodes are news.
                const auto& node = static_cast<const osmium::Node&>(object);
                if (sieve_.MayHold(node.id())) {
                    TakeNode(node);
                    TakePlace(node, wanted);
                }
            } else {
                TakeWay(static_cast<const osmium::Way&>(object));
            }
        });
        SettleWays();
    }

    // The positions still missing for a bearing.
    void ReadNeighbours() {
        const std::vector<object_id_type> wanted = WantedNeighbours();
        if (wanted.empty()) {
            progress_.Skip();
            return;
        }
        ReadObjects(file_, osmium::osm_entity_bits::node, progress_,
                    [this, &wanted](const osmium::OSMObject& object) {
                        TakePlace(static_cast<const osmium::Node&>(object), wanted);
                    });
    }

    ExtractCameras Finish(const CameraTypes& types) {
        std::ranges::sort(cameras_, {}, &Camera::id);
        CameraPoints points(types);
        for (const Camera& camera : cameras_) {
            CameraTags tags;
            tags.id = camera.id;
            tags.positioned = camera.location.valid();
            if (tags.positioned) {
                tags.x = camera.location.x();
                tags.y = camera.location.y();
            }
            tags.nodeMaxspeed = camera.maxspeed;
            tags.nodeDirection = camera.direction;
            if (const auto device = devices_.find(camera.id); device != devices_.end()) {
                ++found_.devicesFound;
                tags.relation = device->second.relation;
                tags.kind = device->second.kind;
                tags.relationMaxspeed = device->second.maxspeed;
                tags.relationDirection = device->second.direction;
            }
            tags.ways = camera.ways;
            tags.speedWay = camera.speedWay;
            tags.wayMaxspeed = camera.wayMaxspeed;
            tags.forward = Bearing(camera);
            points.Add(tags);
        }
        found_.devicesMissing = devices_.size() - found_.devicesFound;
        return points.Take(found_);
    }

  private:
    struct Device {
        object_id_type relation;
        std::string kind;
        std::string maxspeed;
        std::string direction;
    };

    struct Camera {
        object_id_type id = 0;
        osmium::Location location;
        std::string maxspeed;
        std::string direction;
        int ways = 0;           // the roads it lies on
        bool waysRead = false;  // they are all counted
        std::optional<object_id_type> lastWay;
        // Its neighbours on the first road, none at an end of it.
        std::optional<object_id_type> before;
        std::optional<object_id_type> after;
        // The first road with a maxspeed.
        object_id_type speedWay = 0;
        std::string wayMaxspeed;
    };

    bool NeedsBearing(const Camera& camera) const {
        if (!camera.waysRead || camera.ways != 1) {
            return false;
        }
        std::string direction = camera.direction;
        if (direction.empty()) {
            if (const auto device = devices_.find(camera.id); device != devices_.end()) {
                direction = device->second.direction;
            }
        }
        const DirectionValue::Kind kind = ReadDirection(direction).kind;
        return kind == DirectionValue::Kind::kForward || kind == DirectionValue::Kind::kBackward ||
               kind == DirectionValue::Kind::kBoth;
    }

    // The neighbours of cameras that need a bearing whose positions are not known yet, sorted.
    std::vector<object_id_type> WantedNeighbours() {
        std::vector<object_id_type> wanted;
        for (const Camera& camera : cameras_) {
            if (NeedsBearing(camera)) {
                for (const std::optional<object_id_type>& neighbour :
                     {camera.before, camera.after}) {
                    if (neighbour && !places_.contains(*neighbour)) {
                        wanted.push_back(*neighbour);
                    }
                }
            }
        }
        std::ranges::sort(wanted);
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        for (const object_id_type id : wanted) {
            sieve_.Add(id);
        }
        return wanted;
    }

    void TakePlace(const osmium::Node& node, const std::vector<object_id_type>& wanted) {
        if (sieve_.MayHold(node.id()) && std::ranges::binary_search(wanted, node.id())) {
            places_.try_emplace(node.id(), node.location());
        }
    }

    void TakeRelation(const osmium::Relation& relation) {
        ++found_.relations;
        if (TagOr(relation.tags(), "type", {}) != "enforcement") {
            return;
        }
        ++found_.enforcements;
        for (const osmium::RelationMember& member : relation.members()) {
            if (member.type() == osmium::item_type::node &&
                std::strcmp(member.role(), "device") == 0) {
                sieve_.Add(member.ref());
                // A camera in several relations takes the first one's tags.
                devices_.try_emplace(
                    member.ref(),
                    Device{relation.id(), std::string(TagOr(relation.tags(), "enforcement", {})),
                           std::string(TagOr(relation.tags(), "maxspeed", {})),
                           DirectionTag(relation.tags())});
            }
        }
    }

    // The cameras found so far have all their roads.
    void SettleWays() {
        for (Camera& camera : cameras_) {
            camera.waysRead = true;
        }
    }

    void TakeNode(const osmium::Node& node) {
        const bool tagged = TagOr(node.tags(), "highway", {}) == "speed_camera";
        if ((!tagged && !(sieve_.MayHold(node.id()) && devices_.contains(node.id()))) ||
            index_.contains(node.id())) {
            return;
        }
        sieve_.Add(node.id());
        index_.emplace(node.id(), cameras_.size());
        Camera camera;
        camera.id = node.id();
        camera.location = node.location();
        camera.maxspeed = TagOr(node.tags(), "maxspeed", {});
        camera.direction = DirectionTag(node.tags());
        cameras_.push_back(std::move(camera));
    }

    void TakeWay(const osmium::Way& way) {
        if (index_.empty() || way.tags()["highway"] == nullptr) {
            return;
        }
        const osmium::WayNodeList& refs = way.nodes();
        const bool closed = refs.size() > 2 && refs.front().ref() == refs.back().ref();
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (!sieve_.MayHold(refs[i].ref())) {
                continue;
            }
            const auto found = index_.find(refs[i].ref());
            if (found == index_.end()) {
                continue;
            }
            Camera& camera = cameras_[found->second];
            if (camera.waysRead || camera.lastWay == way.id()) {
                continue;  // a closed way's last node is its first
            }
            camera.lastWay = way.id();
            if (++camera.ways == 1) {
                if (i > 0) {
                    camera.before = refs[i - 1].ref();
                } else if (closed) {
                    camera.before = refs[refs.size() - 2].ref();
                }
                if (i + 1 < refs.size()) {
                    camera.after = refs[i + 1].ref();
                }
            }
            if (camera.wayMaxspeed.empty()) {
                if (const char* maxspeed = way.tags()["maxspeed"]) {
                    camera.speedWay = way.id();
                    camera.wayMaxspeed = maxspeed;
                }
            }
        }
    }

    // The bearing of the camera's road at the camera, along the road: from the node before it to
    // the one after it (the camera itself at an end).
    std::optional<double> Bearing(const Camera& camera) const {
        const auto place = [&](const std::optional<object_id_type>& neighbour) {
            if (!neighbour) {
                return camera.location;
            }
            const auto found = places_.find(*neighbour);
            return found != places_.end() ? found->second : osmium::Location();
        };
        const osmium::Location from = place(camera.before);
        const osmium::Location to = place(camera.after);
        if (camera.ways != 1 || !from.valid() || !to.valid() || from == to) {
            return std::nullopt;
        }
        constexpr double kRadians = std::numbers::pi / 180;
        const double phi1 = from.lat() * kRadians;
        const double phi2 = to.lat() * kRadians;
        const double lambda = (to.lon() - from.lon()) * kRadians;
        const double y = std::sin(lambda) * std::cos(phi2);
        const double x =
            std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(lambda);
        return std::atan2(y, x) / kRadians;
    }

    const osmium::io::File& file_;
    ReadProgress& progress_;
    ExtractCounts found_;
    std::unordered_map<object_id_type, Device> devices_;
    IdSieve sieve_;  // of the cameras, the devices and the wanted neighbours
    std::vector<Camera> cameras_;
    std::unordered_map<object_id_type, std::size_t> index_;
    std::unordered_map<object_id_type, osmium::Location> places_;
};

}  // namespace

bool IsExtractName(const std::filesystem::path& path) { return FormatOf(path) != nullptr; }

Result<ExtractCameras> ReadExtractCameras(const std::filesystem::path& path,
                                          const ExtractOptions& options) {
    const std::string shown = QuotedText(path.string(), ForeignBytes::kEscaped);
    const char* format = FormatOf(path);
    if (format == nullptr) {
        return Status::Usage(shown +
                             " is not an OpenStreetMap extract (.osm.pbf, .osm, .osm.gz, "
                             ".osm.bz2)");
    }
    std::error_code error;
    // Absolute, so that libosmium never takes the name for a URL to fetch.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_regular_file(absolute, error)) {
        return Status::Error("cannot read " + shown + ": " +
                             (error ? error.message() : std::string("not a regular file")));
    }
    try {
        const osmium::io::File file(absolute.string(), format);
        ReadProgress progress(options.progress, 3);
        CameraSearch search(file, progress);
        search.ReadAll();
        search.ReadDevices();
        search.ReadNeighbours();
        return search.Finish(options.types);
    } catch (const std::exception& failure) {
        return Status::Error("cannot read OpenStreetMap extract " + shown + ": " + failure.what());
    }
}

}  // namespace tarvelin::osm
