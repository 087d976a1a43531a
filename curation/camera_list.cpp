#include "curation/camera_list.h"

#include <algorithm>
#include <future>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "core/utf8.h"
#include "device/record_encoding.h"

namespace tarvelin::curation {

Camera CameraOf(const FieldViews& slots, const TypeMap& types) {
    Camera camera;
    camera.lat = DecimalValue(slots[kLatit]);
    camera.lon = DecimalValue(slots[kLonit]);
    camera.type = types.Apply(EncodeType(DecimalValue(slots[kType])));
    camera.direction = DirectionKindOf(slots[kMode]);
    camera.heading = DecimalValue(slots[kAngle]);
    return camera;
}

std::uint32_t CameraList::SourceOf(std::size_t point) const {
    const auto after = std::upper_bound(firsts.begin(), firsts.end(), point);
    return static_cast<std::uint32_t>(after - firsts.begin() - 1);
}

namespace {

// Sources read at once: enough to keep a few disks and cores busy.
constexpr std::size_t kReadTogether = 4;
// Fewer bytes than a point line takes, so a list rarely outgrows its first reservation.
constexpr std::uint64_t kBytesPerPointAtLeast = 24;

// Appends the points of `source` to `list`.
Status ReadSource(const PointInput& source, const TypeMap& types, bool withSpeeds, bool first,
                  CameraList& list) {
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    PointLine line;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            if (first && line.number == 1) {
                list.header.emplace(line.text);
            }
            continue;
        }
        list.cameras.push_back(CameraOf(line.slots, types));
        list.lines.push_back(line.number);
        if (withSpeeds) {
            list.speeds.push_back(DecimalValue(line.slots[kSpeet]));
        }
    }
    return reader.ReadStatus();
}

// Room for the points of every source, estimated from their sizes, so that the list is not
// moved as it grows (which would leave the memory of every size it had in the process): the
// pages reserved beyond the points are never touched.
void Reserve(const std::vector<const PointInput*>& sources, bool withSpeeds, CameraList& list) {
    std::uint64_t bytes = 0;
    for (const PointInput* source : sources) {
        std::error_code unknown;
        const std::uintmax_t size = std::filesystem::file_size(source->ListPath(), unknown);
        bytes += unknown ? 0 : size;
    }
    const std::uint64_t points = bytes / kBytesPerPointAtLeast;
    list.cameras.reserve(points);
    list.lines.reserve(points);
    if (withSpeeds) {
        list.speeds.reserve(points);
    }
}

template <typename T>
void Append(std::vector<T>& to, std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
    from = {};
}

}  // namespace

Status ReadTogether(std::size_t count, const std::function<Status(std::size_t, bool)>& read,
                    const std::function<void(std::size_t)>& join) {
    for (std::size_t batch = 0; batch < count; batch += kReadTogether) {
        const std::size_t end = std::min(count, batch + kReadTogether);
        std::vector<std::future<Status>> reading;
        for (std::size_t source = batch + 1; source < end; ++source) {
            reading.push_back(std::async(std::launch::async, read, source, false));
        }
        Status status = read(batch, true);
        for (std::future<Status>& other : reading) {
            Status got = other.get();
            if (status && !got) {
                status = got;
            }
        }
        if (!status) {
            return status;
        }
        for (std::size_t source = batch; source < end; ++source) {
            join(source);
        }
    }
    return {};
}

Status ReadCameras(const std::vector<const PointInput*>& sources, const TypeMap& types,
                   bool withSpeeds, CameraList& list) {
    list = {};
    list.firsts.push_back(0);
    Reserve(sources, withSpeeds, list);
    // A batch's first source goes straight into the list, the others into lists of their own,
    // appended in order.
    std::vector<CameraList> others(sources.size());
    return ReadTogether(
        sources.size(),
        [&](std::size_t source, bool direct) {
            CameraList& into = direct ? list : others[source];
            if (!direct) {
                Reserve({sources[source]}, withSpeeds, into);
            }
            return ReadSource(*sources[source], types, withSpeeds, source == 0, into);
        },
        [&](std::size_t source) {
            CameraList& other = others[source];
            Append(list.cameras, other.cameras);
            Append(list.lines, other.lines);
            Append(list.speeds, other.speeds);
            list.firsts.push_back(list.cameras.size());
        });
}

Status ForEachPoint(const PointInput& source, std::size_t count,
                    const std::function<void(std::size_t, const FieldViews&)>& take) {
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    PointLine line;
    std::size_t index = 0;
    bool more = false;
    while (!more && reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        more = index == count;
        if (!more) {
            take(index++, line.slots);
        }
    }
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    if (more || index != count) {
        return Status::Error("Cannot read \"" + SourceName(source) +
                             "\": it changed while it was read");
    }
    return {};
}

FieldViews WithTypesMapped(const FieldViews& slots, const TypeMap& types, std::string& scratch) {
    FieldViews mapped = slots;
    if (const std::uint8_t type = EncodeType(DecimalValue(slots[kType])); types.Maps(type)) {
        scratch = DecimalText(std::uint64_t{types.Apply(type)});
        mapped[kType] = scratch;
    }
    return mapped;
}

void AppendListPoint(const FieldViews& slots, std::optional<std::uint64_t> id, const TypeMap& types,
                     std::string& out) {
    FieldViews written = slots;
    std::string idText;
    if (id) {
        idText = DecimalText(*id);
        written[kId] = idText;
    }
    std::string typeText;
    AppendPointLine(WithTypesMapped(written, types, typeText), out);
}

void ListOutput::Header(std::string_view text) {
    buffer_.append(text);
    buffer_ += '\n';
    Begun();
}

void ListOutput::Point(const FieldViews& slots, std::optional<std::uint64_t> id) {
    AppendListPoint(slots, id, types_, buffer_);
    Begun();
    if (buffer_.size() >= kFlushAt) {
        Flush();
    }
}

void ListOutput::Lines(std::string_view lines) {
    if (lines.empty()) {
        return;
    }
    Flush();
    if (!begun_ && lines.starts_with(kByteOrderMark)) {
        file_.Write(kByteOrderMark);
    }
    begun_ = true;
    file_.Write(lines);
}

void ListOutput::Begun() {
    // The reader takes a mark at the very start for no part of the first line. Nothing is
    // written before the first line is, so it is all the buffer holds then.
    if (!begun_ && buffer_.starts_with(kByteOrderMark)) {
        buffer_.insert(0, kByteOrderMark);
    }
    begun_ = true;
}

void ListOutput::Flush() {
    file_.Write(buffer_);
    buffer_.clear();
}

Status ListOutput::Finish() {
    Flush();
    return file_.Finish();
}

std::string SourceName(const PointInput& source) { return source.Path().string(); }

}  // namespace tarvelin::curation
