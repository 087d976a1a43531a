#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/outlets.h"
#include "point_list/point_source.h"

// The jobs' texts byte for byte as the devices' users know them; the dialog shows them so. The
// command line words the same texts in English (cli/messages.h).
namespace tarvelin::messages {

// The device's wording of `jobText`; empty for JobText::kNone.
const char* DeviceText(JobText jobText);

// The whole text as the dialog shows it: the device's wording followed by the detail.
std::string DeviceWording(const Text& text);

// A job that read no point: the file's name goes between. In both front ends alike.
inline constexpr const char* kNoPointBefore = "No point was read from ";
inline constexpr const char* kNoPointAfter =
    ": it is empty or holds header lines only (a line ends at LF: CR alone ends none)";
// Says so as a warning: the job succeeded, and its output is as it always was.
void ShowNoPointRead(const PointInput& points, Outlets& outlets);

// Packaging replaced the companion of another package of the folder: the companion's name, then
// the package's, go between. In both front ends alike.
inline constexpr const char* kReplacedCompanionBefore = "Replaced ";
inline constexpr const char* kReplacedCompanionOf = ", the companion of ";
inline constexpr const char* kReplacedCompanionAfter =
    ": that package cannot be read without it; package it again";

// Why a job stopped when a failure escaped it; in both front ends alike.
inline constexpr const char* kOutOfMemory = "out of memory";
inline constexpr const char* kUnexpectedError = "unexpected error";

// The check's findings. Only the command line runs the check, so they are in English.
namespace check {

// By FindingKind, for summaries.
inline constexpr std::array<std::string_view, 11> kKindNames = {
    "not a number", "out of range", "not in 24 bits", "wraps in 8 bits",
    "inexact mode", "few fields",   "many fields",    "empty line",
    "duplicate id", "late header",  "no point",
};
inline constexpr const char* kWholeLine = "line";  // the field of a finding about a whole line
inline constexpr const char* kNoPoint =
    "the jobs would write a package and an Earth file without a point: the list is empty or "
    "holds header lines only (a line ends at LF: CR alone ends none)";

inline constexpr const char* kRepeatsPreviousPoint = "repeats the previous point";
inline constexpr const char* kBecomesEmptyPoint = "becomes a point with empty fields";
inline constexpr const char* kLateHeader = "header line after the first line: skipped";
// The count of fields ("1 field", "3 fields"), then the names of the slots they leave.
inline constexpr const char* kFewFields = "only {}: {} keep what earlier lines left in them";
inline constexpr const char* kField = "field";
inline constexpr const char* kManyFields = "{} fields: those after the seventh are ignored";
inline constexpr const char* kModeNotZero =
    "reads as 0 but is not exactly \"0\": one heading, not nine";
inline constexpr const char* kModeNotTwo =
    "reads as 2 but is not exactly \"2\": one heading, not two";
inline constexpr const char* kNotPlainDecimal = "not a plain decimal number: read as ";  // value
// The slot's name ("latitude", "longitude"), then the limit twice.
inline constexpr const char* kCoordinateOutOfRange = "{} outside -{}..{}";
// kNegative or kTooLarge, then the degrees the 24 bits read.
inline constexpr const char* kNotIn24Bits = "{}: the main record's 24 bits read {}";
inline constexpr const char* kNegative = "negative";
inline constexpr const char* kTooLarge = "167.77216 or more";
inline constexpr const char* kTypeWraps = "type outside 0..255: the record holds {}";
inline constexpr const char* kSpeedWraps =
    "speed of 2560 or more, or -10 or less: the record holds {} tens";
inline constexpr const char* kHeadingOutOfRange = "heading outside 0..359";
inline constexpr const char* kDuplicateId =
    "identifier {} is already used by an earlier point line";

}  // namespace check

}  // namespace tarvelin::messages
