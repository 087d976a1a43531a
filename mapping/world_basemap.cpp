/*
 * Picks one of three basemap files by the width of the view and decodes it into land, coastline
 * and border lines. A file is a magic text followed by blocks, each a layer byte, a count of lines
 * and, for each line, a count of points and their coordinate differences. The decoder does not
 * read past its bytes: it latches a failure, which ends the loops and discards the whole result.
 * Each scale's outcome, good or bad, is kept for later calls.
 */
#include "mapping/world_basemap.h"

#include <cstdint>
#include <string_view>
#include <system_error>

#include "io/input_file.h"

namespace tarvelin {

namespace {

constexpr std::string_view kMagic = "TVBASEM1";
constexpr double kUnit = 100000.0;
enum LayerKind : std::uint8_t { kLand = 0, kCoastline = 1, kBorder = 2 };
// Indexed by ScaleForSpan(), as scales_ is, so all three must keep one order.
constexpr const char* kFiles[] = {"world-110m.tvbm", "world-50m.tvbm", "world-10m.tvbm"};

std::size_t ScaleForSpan(double lonSpan) {
    if (lonSpan > WorldBasemap::kCoarseFrom) {
        return 0;
    }
    // A span of exactly 90 takes the middle scale, and one of exactly 10 the finest.
    return lonSpan > WorldBasemap::kFineUpTo ? 1 : 2;
}

// Reads the varints and zigzag differences of the layout scripts/make-basemap writes; any
// overrun latches `failed`.
class Decoder {
  public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    bool AtEnd() const { return position_ == bytes_.size(); }

    std::uint8_t Byte() {
        if (position_ >= bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes_[position_++]);
    }

    std::uint64_t Varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64 && !failed_; shift += 7) {
            const std::uint8_t byte = Byte();
            // Seven bits a byte, lowest first: the bytes AC 02 give 44 + (2 << 7) = 300.
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        failed_ = true;
        return 0;
    }

    std::int64_t Difference() {
        const std::uint64_t zigzag = Varint();
        // Undoes the zigzag: 0, 1, 2, 3 become 0, -1, 1, -2.
        return static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
    }

    // A count that cannot exceed what is left of the file (each item takes a byte at least).
    std::size_t Count() {
        const std::uint64_t count = Varint();
        // Bounds the reserve() calls in DecodeLines(), which a damaged count could otherwise make
        // enormous.
        if (count > bytes_.size() - position_) {
            failed_ = true;
            return 0;
        }
        return static_cast<std::size_t>(count);
    }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

void DecodeLines(Decoder& decoder, std::vector<Polyline>& lines) {
    const std::size_t count = decoder.Count();
    lines.reserve(count);
    for (std::size_t i = 0; i < count && !decoder.Failed(); ++i) {
        Polyline& line = lines.emplace_back();
        const std::size_t points = decoder.Count();
        line.reserve(points);
        // Sums start again from zero for each line, so its first pair is the position itself: x
        // differences of 1050000 and then -50000 give longitudes 10.5 and 10.
        std::int64_t x = 0;
        std::int64_t y = 0;
        for (std::size_t j = 0; j < points && !decoder.Failed(); ++j) {
            x += decoder.Difference();
            y += decoder.Difference();
            line.push_back({static_cast<double>(x) / kUnit, static_cast<double>(y) / kUnit});
        }
    }
}

}  // namespace

Result<BasemapLayers> ReadBasemapLayers(const std::filesystem::path& path) {
    InputFile file;
    std::string bytes;
    Status read = file.Open(path);
    if (read) {
        bytes.resize(file.Length());
        file.Read(bytes.data(), bytes.size());
        read = file.ReadStatus();
    }
    if (!read) {
        return read;
    }
    BasemapLayers layers;
    Decoder decoder(bytes);
    bool magic = bytes.size() >= kMagic.size() && bytes.starts_with(kMagic);
    if (magic) {
        for (std::size_t i = 0; i < kMagic.size(); ++i) {
            decoder.Byte();
        }
    }
    while (magic && !decoder.AtEnd() && !decoder.Failed()) {
        switch (decoder.Byte()) {
            case kLand:
                DecodeLines(decoder, layers.land);
                break;
            case kCoastline:
                DecodeLines(decoder, layers.coastlines);
                break;
            case kBorder:
                DecodeLines(decoder, layers.borders);
                break;
            default:
                // Ends the loop as well, since the length of an unknown block cannot be told and
                // nothing after it could be found. The failure below is shared with a wrong magic
                // text.
                magic = false;
        }
    }
    if (!magic || decoder.Failed()) {
        return Status::Error("Cannot read the basemap \"" + path.string() +
                             "\": not a basemap file");
    }
    return layers;
}

std::filesystem::path WorldBasemap::InstalledFolder() {
    std::error_code failure;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/self/exe", failure);
    // When the link cannot be read, the executable's path is empty and only the configured part
    // remains.
    return (executable.parent_path() / TARVELIN_BASEMAP_FROM_BINDIR).lexically_normal();
}

WorldBasemap::WorldBasemap(std::filesystem::path folder) : folder_(std::move(folder)) {}

const char* WorldBasemap::FileForSpan(double lonSpan) { return kFiles[ScaleForSpan(lonSpan)]; }

Result<const BasemapLayers*> WorldBasemap::ForSpan(double lonSpan) {
    const std::size_t index = ScaleForSpan(lonSpan);
    Scale& scale = scales_[index];
    // Concurrent callers of one scale wait for a single read, while other scales are not held up.
    // A failure counts as done too, so a missing file is not tried again by this object.
    std::call_once(scale.read, [&] {
        Result<BasemapLayers> layers = ReadBasemapLayers(folder_ / kFiles[index]);
        if (layers) {
            scale.layers = std::make_unique<BasemapLayers>(std::move(*layers));
        } else {
            scale.failure = layers.Failure();
        }
    });
    if (scale.layers == nullptr) {
        return scale.failure;
    }
    return static_cast<const BasemapLayers*>(scale.layers.get());
}

}  // namespace tarvelin
