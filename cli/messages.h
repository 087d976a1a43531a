#pragma once

#include <string>

#include "core/outlets.h"

// The command line's texts, in English. The jobs' own fixed texts are worded here too; the
// dialog keeps the devices' original wording of them.
namespace tarvelin::cli::messages {

// The whole text as the command line prints it: the English wording followed by the detail.
std::string EnglishWording(const Text& text);

// The staging store could not be opened.
inline constexpr const char* kMissingStore =
    "There is no GpsData.mdb in the current folder: make one with \"tarvelin-cli init-db\" or "
    "name one with --db FILE.";
inline constexpr const char* kCannotOpenStore = "Cannot open staging database";  // "FILE": reason
inline constexpr const char* kCompanionWrittenTo = "Companion file: ";           // path follows
inline constexpr const char* kNotACalendarDate = "not a calendar date: ";        // the text follows
inline constexpr const char* kDateExpected = " (expected YYYYMMDD, such as 20240229)";
// A word that is no command: kNoCommandBefore WORD kNoCommandAfter, then kDidYouMeanBefore
// NEAREST kDidYouMeanAfter (or "."), then kHelpListsCommands.
inline constexpr const char* kNoCommandBefore = "tarvelin-cli: \"";
inline constexpr const char* kNoCommandAfter = "\" is no command";
inline constexpr const char* kDidYouMeanBefore = "; did you mean \"";
inline constexpr const char* kDidYouMeanAfter = "\"?";
inline constexpr const char* kHelpListsCommands = " \"tarvelin-cli --help\" lists the commands.";
// What escaped a command; the reason goes between.
inline constexpr const char* kStopped = "tarvelin-cli: stopped: ";
inline constexpr const char* kOutputsKept = "; every output is left as it was";

inline constexpr const char* kGdalWarning = "warning: GDAL: ";
inline constexpr const char* kSkippedFeatures = "warning: skipped features that are not points: ";
inline constexpr const char* kWarning = "warning: ";
// The list, the line and its length: a line far beyond any point's, read whole all the same.
inline constexpr const char* kLongLine =
    "warning: \"{}\": line {} is {} bytes long, more than 1 MiB: it may be no point list";

// check's report: a finding (the list, the line, the field, its quoted text, what the jobs make
// of it), and the summary (the list, the count of lines, then of findings and of each kind).
inline constexpr const char* kCheckFinding = "{}:{}: {} {}: {}\n";
inline constexpr const char* kCheckFileFinding = "{}: {}: {}\n";  // the list, the kind, the detail
inline constexpr const char* kCheckClean = "{}: {}, no findings\n";
inline constexpr const char* kCheckSummary = "{}: {}, {} ({})\n";
inline constexpr const char* kCheckLine = "line";         // counted: "1 line", "2 lines"
inline constexpr const char* kCheckFindings = "finding";  // counted the same way

// The count of lines ("3 lines"), the list, then the check command's words after its name.
inline constexpr const char* kMapFlagged =
    "warning: check finds {} of {} that the jobs would encode badly (ringed on the map); "
    "\"tarvelin-cli check {}\" lists them";
// The count of tiles ("40 tiles"), then the server or the file.
inline constexpr const char* kMapFetchingTiles = "Getting {} from {}";
// How many tiles could not be had, of how many, and why the first could not.
inline constexpr const char* kMapTilesMissing =
    "warning: {} of {} tiles could not be had, the coastlines are drawn there instead ({})";
inline constexpr const char* kMapWrittenTo = "Map written to ";             // the picture follows
inline constexpr const char* kStoreCreated = "Staging database created: ";  // the file follows

inline constexpr const char* kMapFormatUnknown =
    "OUT must end in .png, .svg, .pdf or .html, or --format name one: ";
inline constexpr const char* kPageBasemapFile =
    "a web page shows the shipped coastlines (or none, with --basemap none), not a basemap file";
inline constexpr const char* kPageTileFile =
    "a web page takes its tiles from a tile server's address, not from an MBTiles file";
inline constexpr const char* kMapSourceReadTwice =
    "map reads SOURCE twice: name a file, not - (standard input)";

}  // namespace tarvelin::cli::messages
