/*
 * Turns the features of one or several GDAL layers into point list lines. A layer must go through
 * Begin before Read or Skip is called for it: that builds its state, with fields, transform and
 * LineWriter, which StateOf later finds by the layer's address. Read counts a feature, hands it to
 * the writer and appends its points to one buffer shared by the layers. The rest of that buffer
 * reaches the sink only through Flush, so the caller needs a Flush after the last feature.
 */
#include "geodata/layer_reader.h"

#include "geodata/read_watch.h"
#include "geodata/source_texts.h"
#include "geodata/vector_source.h"

namespace tarvelin::geodata {

Status LayerReader::Begin(GDALDataset& dataset, OGRLayer& layer, const ImportOptions& options) {
    std::string crs;
    const OGRSpatialReference* from = SourceCrs(dataset, layer, crs);
    return Begin(layer, from, crs, options);
}

Status LayerReader::Begin(OGRLayer& layer, const OGRSpatialReference* crs,
                          const std::string& description, const ImportOptions& options) {
    // On the heap, because the writer keeps a reference to the state's fields, which must not move
    // when layers_ grows. The state joins layers_ as the last step, so a Begin that fails adds no
    // layer.
    auto state = std::make_unique<LayerState>();
    state->layer = &layer;
    if (Status found = FindFields(*layer.GetLayerDefn(), layer.GetName(), options, state->fields);
        !found) {
        return found;
    }
    if (!options.where.empty() && layer.SetAttributeFilter(options.where.c_str()) != OGRERR_NONE) {
        return Status::Error("--where \"" + options.where +
                             "\": " + InUserNames(capture_.Reason(), source_));
    }
    if (options.where.empty()) {
        IgnoreOtherFields(layer, state->fields);
    }
    if (Status known = state->toLonLat.Init(crs); !known) {
        return Status::Error("Layer \"" + std::string(layer.GetName()) + "\": " + known.Message());
    }
    // With several layers, the first description that is not empty stays.
    if (report_.crs.empty()) {
        report_.crs = description;
    }
    state->writer = std::make_unique<LineWriter>(
        layer.GetName(), state->fields,
        !options.fields[static_cast<std::size_t>(PointField::kId)].empty(), defaultCounts_,
        replacedIds_);
    layers_.push_back(std::move(state));
    return {};
}

Status LayerReader::FindFieldsAgain(const OGRLayer& layer, const ImportOptions& options) {
    LayerState& state = StateOf(layer);
    // Refills the same LayerFields the writer refers to, so the writer needs no rebuilding.
    return FindFields(*state.layer->GetLayerDefn(), state.layer->GetName(), options, state.fields);
}

Status LayerReader::Read(OGRLayer& layer, const OGRFeature& feature, const ImportOptions& options) {
    // Relaxed order is enough, as only the flag itself is read.
    if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) {
        return Status::Stopped();
    }
    LayerState& state = StateOf(layer);
    // Counted before the geometry is looked at, so skipped features use up numbers too.
    const std::uint64_t inLayer = Count(state);
    const OGRGeometry* geometry = feature.GetGeometryRef();
    const GeometryKind kind = KindOf(geometry);
    if (kind != GeometryKind::kPoints && !(options.vertices && kind == GeometryKind::kLine)) {
        CountSkipped(kind, inLayer, report_.skipped);
        return {};
    }
    if (Status set = state.writer->SetFeature(feature, number_, inLayer); !set) {
        return set;
    }
    if (Status written = ForEachVertex(
            *geometry, [&](const OGRPoint& point) { return WritePoint(state, point); });
        !written) {
        return written;
    }
    // Looked at once per feature, so a line with many vertices can take the buffer well past 65536
    // bytes.
    if (lines_.size() >= (1 << 16)) {
        Flush();
    }
    return {};
}

void LayerReader::Skip(const OGRLayer& layer, GeometryKind kind) {
    CountSkipped(kind, Count(StateOf(layer)), report_.skipped);
}

std::uint64_t LayerReader::Count(LayerState& state) {
    // number_ runs on over the layers while the count returned is the layer's own: after 10
    // features of one layer, the third of the next has number_ 13 and gets 3.
    progress_.Feature(++number_);
    return ++state.features;
}

void LayerReader::Report() const {
    for (const auto& state : layers_) {
        report_.layers.push_back({state->layer->GetName(), state->points});
    }
}

void LayerReader::Flush() {
    out_.Write(lines_);
    lines_.clear();
}

void LayerReader::ReportChanges() { replacedIds_.Report(report_.changes); }

LayerReader::LayerState& LayerReader::StateOf(const OGRLayer& layer) {
    // The last state is kept, so the search runs, and the progress hears of a layer, only when the
    // layer changes.
    if (current_ == nullptr || current_->layer != &layer) {
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            if (layers_[i]->layer == &layer) {
                current_ = layers_[i].get();
                progress_.AtLayer(i);
            }
        }
    }
    return *current_;
}

Status LayerReader::WritePoint(LayerState& state, const OGRPoint& point) {
    // An empty point gives no line and is not counted.
    if (point.IsEmpty()) {
        return {};
    }
    double x = point.getX();
    double y = point.getY();
    if (!state.toLonLat.Apply(x, y)) {
        return Status::Error(state.writer->Where() +
                             ": no WGS 84 position: " + InUserNames(capture_.Reason(), source_));
    }
    ++report_.points;
    ++state.points;
    return state.writer->Append(x, y, lines_);
}

}  // namespace tarvelin::geodata
