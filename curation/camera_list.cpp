#include "curation/camera_list.h"

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/record_encoding.h"

namespace tarvelin::curation {

namespace {
constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

Camera CameraOf(const FieldViews& slots, const TypeMap& types) {
    Camera camera;
    camera.lat = DecimalValue(slots[kLatit]);
    camera.lon = DecimalValue(slots[kLonit]);
    camera.type = types.Apply(EncodeType(DecimalValue(slots[kType])));
    camera.direction = DirectionKindOf(slots[kMode]);
    camera.heading = DecimalValue(slots[kAngle]);
    return camera;
}

Status ReadCameras(const PointInput& source, const TypeMap& types, CameraList& list) {
    list = {};
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    PointLine line;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            if (line.number == 1) {
                list.header.emplace(line.text);
            }
            continue;
        }
        list.cameras.push_back(CameraOf(line.slots, types));
        list.lines.push_back(line.number);
    }
    return reader.ReadStatus();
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

void ListOutput::Header(std::string_view text) {
    if (!begun_ && text.starts_with(kByteOrderMark)) {
        buffer_ += kByteOrderMark;
    }
    begun_ = true;
    buffer_.append(text);
    buffer_ += '\n';
}

void ListOutput::Point(const FieldViews& slots, std::optional<std::uint64_t> id) {
    FieldViews written = slots;
    std::string idText;
    if (id) {
        idText = DecimalText(*id);
        written[kId] = idText;
    }
    std::string typeText;
    written = WithTypesMapped(written, types_, typeText);
    // The reader takes a mark at the very start for no part of the first line.
    if (!begun_ && written[kId].starts_with(kByteOrderMark)) {
        buffer_ += kByteOrderMark;
    }
    begun_ = true;
    AppendPointLine(written, buffer_);
    if (buffer_.size() >= kFlushAt) {
        Flush();
    }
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
