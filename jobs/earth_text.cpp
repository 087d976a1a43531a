#include "jobs/earth_text.h"

#include "core/progress.h"
#include "io/output_file.h"
#include "io/point_source.h"

namespace tarvelin {

namespace {

void AppendEarthLine(const FieldSlots& slots, std::string& out) {
    out.clear();
    out += slots[kId];
    out += '-';
    out += slots[kLonit];
    out += '-';
    out += slots[kSpeet];
    out += '-';
    out += slots[kMode];
    out += '-';
    out += slots[kAngle];
    out += '(';
    out += slots[kLatit];
    out += ',';
    out += slots[kType];
    out += ")\r\n";
}

}  // namespace

std::string EarthLine(const FieldSlots& slots) {
    std::string line;
    AppendEarthLine(slots, line);
    return line;
}

bool ConvertToEarthText(const PointInput& points, const std::filesystem::path& earthPath,
                        Outlets& outlets) {
    std::string error;
    if (!CheckOutputs({earthPath}, {points.Path()}, error)) {
        outlets.ShowMessage(error, MessageKind::kError);
        return false;
    }
    PointListFile reader;
    if (!points.Open(reader, error)) {
        outlets.ShowMessage(error, MessageKind::kError);
        return false;
    }
    OutputFile earth;
    if (!earth.Open(earthPath, error)) {
        outlets.ShowMessage(error, MessageKind::kError);
        return false;
    }
    auto& progress = ProgressEstimate::Shared();
    progress.Begin(reader.Length());

    PointLine line;
    std::string earthLine;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        AppendEarthLine(line.slots, earthLine);
        earth.Write(earthLine);
        outlets.SetProgress(progress.StepEarth());
    }
    if (reader.Failed()) {
        earth.Abandon();
        progress.Finish();
        outlets.ShowMessage(reader.Error(), MessageKind::kError);
        return false;
    }
    if (!earth.Commit(error)) {
        progress.Finish();
        outlets.ShowMessage(error, MessageKind::kError);
        return false;
    }
    outlets.SetStatus(Text(JobText::kEarthWrittenTo, earthPath.string()));
    progress.Finish();
    return true;
}

}  // namespace tarvelin
