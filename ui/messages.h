#pragma once

#include "core/outlets.h"

// The dialog's own texts, byte for byte as the devices' users know them. The jobs' texts are in
// jobs/messages.h.
namespace tarvelin::ui::messages {

// Captions.
inline constexpr const char* kDoneCaption = "info";  // of every completion
inline constexpr const char* kNoFileCaption = "ifor";

// A message's caption by its kind.
constexpr const char* CaptionOf(MessageKind kind) {
    return kind == MessageKind::kCompletion ? kDoneCaption : kApplicationTitle;
}

// Messages before a job.
inline constexpr const char* kNoJobChosen = "You did not choose a package！";
inline constexpr const char* kNoFileChosen = "sorry！You did not select the file！";
// Shown when the staging database is not in the current folder.
inline constexpr const char* kMissingStore =
    "文件丢失！，请把GpsData.mdb文件复制到当前路径下，否则无法运行！";

// What escaped a job; the reason goes between.
inline constexpr const char* kJobStopped = "The job stopped: ";
inline constexpr const char* kOutputsKept = ". Every output is left as it was.";

// The job field.
inline constexpr const char* kChooseJob = "Please select method！";
inline constexpr const char* kPackageJobChosen = "data package！";
inline constexpr const char* kEarthJobChosen = " Earth File！";

// File dialogs. Each description is shown alone, without the pattern after it. "All files"
// matches every name, one without a dot too. The sources' filter comes from the table of
// formats (geodata::DialogSourceFilter).
inline constexpr const char* kPackageFilter = "Bin file (*.bin) (*.bin);;All files (*.*) (*)";
inline constexpr const char* kEarthFilter = "txt file (*.txt) (*.txt);;All files (*.*) (*)";
inline constexpr const char* kPackageChooserTitle = "Save DOG file";
inline constexpr const char* kEarthChooserTitle = "save Eatrh file，Format：*.txt";

// The map.
inline constexpr const char* kMapAction = "Map";
inline constexpr const char* kMapNoFile =
    "No file chosen: choose a point list in the dialog, or a package path that exists.";
inline constexpr const char* kMapShows = "Shows:";
inline constexpr const char* kMapPointList = "Point list";
inline constexpr const char* kMapPackage = "Package";
inline constexpr const char* kMapFit = "Fit";
// The map's background: the shipped coastlines, or street tiles from a server or a file.
inline constexpr const char* kMapBackground = "Background:";
inline constexpr const char* kMapCoastlines = "Built-in coastlines";
inline constexpr const char* kMapTileServer = "Tile server";
inline constexpr const char* kMapTileFile = "Tile file";
inline constexpr const char* kMapTileServerHint =
    "a tile server's address with {z}, {x} and {y}, then Enter";
inline constexpr const char* kMapTileFileHint = "an MBTiles file, then Enter";
inline constexpr const char* kMapReading = "Reading the file and drawing the map...";
inline constexpr const char* kMapHint =
    "Wheel: zoom. Drag: move. Home or F: fit. Point at a dot to see its fields.";

}  // namespace tarvelin::ui::messages
