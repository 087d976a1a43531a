// Writes a synthetic OpenStreetMap extract as PBF for bench/osm_cameras.sh: NODES nodes on a
// grid over Germany, WAYS roads of consecutive nodes, CAMERAS of them cameras in every tag form
// (a tenth devices of enforcement relations), seeded so that every run writes the same file.
//   osm_extract_generator OUT.osm.pbf [NODES WAYS CAMERAS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/osm/location.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace osmium::builder::attr;  // NOLINT: the builder's attributes read as a sentence

constexpr std::size_t kBufferSize = std::size_t{1} << 22;

const char* const kDirections[] = {"forward", "backward", "90", "NE", "45-135", "both", ""};
const char* const kSpeeds[] = {"50", "30 mph", "DE:urban", "none", "70 km/h", ""};

class Extract {
  public:
    explicit Extract(const char* path)
        : writer_(path, osmium::io::Header(), osmium::io::overwrite::allow) {}

    osmium::memory::Buffer& Buffer() {
        if (buffer_.committed() > kBufferSize - (std::size_t{1} << 16)) {
            writer_(std::move(buffer_));
            buffer_ = osmium::memory::Buffer(kBufferSize, osmium::memory::Buffer::auto_grow::yes);
        }
        return buffer_;
    }
    void Close() {
        writer_(std::move(buffer_));
        writer_.close();
    }

  private:
    osmium::io::Writer writer_;
    osmium::memory::Buffer buffer_{kBufferSize, osmium::memory::Buffer::auto_grow::yes};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fputs("usage: osm_extract_generator OUT.osm.pbf [NODES WAYS CAMERAS]\n", stderr);
        return 2;
    }
    const long long nodes = argc == 5 ? std::atoll(argv[2]) : 10'000'000;
    const long long ways = argc == 5 ? std::atoll(argv[3]) : 1'000'000;
    const long long cameras = argc == 5 ? std::atoll(argv[4]) : 2'000;
    if (nodes <= 0 || ways <= 0 || cameras <= 0 || ways > nodes / 2 || cameras > nodes) {
        std::fputs("osm_extract_generator: need NODES >= 2 WAYS, CAMERAS <= NODES\n", stderr);
        return 2;
    }
    try {
        Extract extract(argv[1]);
        const long long cameraEvery = nodes / cameras;
        const long long side = 3163;  // about sqrt(10 M): a grid of some 3 km squares
        std::vector<long long> devices;
        std::uint64_t seed = 20240307;
        // Up to some 300 m off the grid, so that the coordinates compress as a real extract's do.
        const auto jitter = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(seed >> 40) / static_cast<double>(1ULL << 24) * 0.003;
        };
        for (long long id = 1; id <= nodes; ++id) {
            const osmium::Location place(
                6.0 + 9.0 * static_cast<double>((id - 1) % side) / side + jitter(),
                47.5 + 7.0 * static_cast<double>((id - 1) / side) / (nodes / side + 1) + jitter());
            const long long camera = id % cameraEvery == 0 ? id / cameraEvery : 0;
            if (camera == 0 || camera > cameras) {
                osmium::builder::add_node(extract.Buffer(), _id(id), _version(1), _location(place));
            } else if (camera % 10 == 0) {
                devices.push_back(id);
                osmium::builder::add_node(extract.Buffer(), _id(id), _version(1), _location(place));
            } else {
                const char* direction = kDirections[camera % std::size(kDirections)];
                const char* speed = kSpeeds[camera % std::size(kSpeeds)];
                osmium::builder::add_node(extract.Buffer(), _id(id), _version(1), _location(place),
                                          _tag("highway", "speed_camera"),
                                          _tag("direction", *direction != '\0' ? direction : "0"),
                                          _tag("maxspeed", *speed != '\0' ? speed : "80"));
            }
        }
        // Each road runs along nodes in a row, as long as the nodes allow.
        const long long length = nodes / ways;
        for (long long way = 1; way <= ways; ++way) {
            std::vector<osmium::NodeRef> refs;
            for (long long i = 0; i < length; ++i) {
                refs.emplace_back((way - 1) * length + i + 1);
            }
            osmium::builder::add_way(extract.Buffer(), _id(way), _version(1), _nodes(refs),
                                     _tag("highway", way % 3 == 0 ? "primary" : "residential"),
                                     _tag("maxspeed", way % 3 == 0 ? "70" : "50"));
        }
        long long relation = 0;
        for (const long long device : devices) {
            ++relation;
            osmium::builder::add_relation(
                extract.Buffer(), _id(relation), _version(1),
                _member(osmium::item_type::node, device - 1, "from"),
                _member(osmium::item_type::node, device, "device"),
                _member(osmium::item_type::node, device + 1, "to"), _tag("type", "enforcement"),
                _tag("enforcement", relation % 2 == 0 ? "average_speed" : "traffic_signals"),
                _tag("maxspeed", "100"));
        }
        extract.Close();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "osm_extract_generator: %s\n", failure.what());
        return 1;
    }
    return 0;
}
