#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/outlets.h"
#include "jobs/messages.h"

namespace tarvelin::fuzz {

// Aborts with `what` when `ok` is false; libFuzzer keeps the input as a crash.
void Require(bool ok, std::string_view what);

// One folder for the whole fuzzing process, on a memory file system where there is one, so that
// each input costs no disk syncs. Removed when the process exits normally.
const std::filesystem::path& ScratchFolder();

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
// Whether the file holds exactly `expected`; read into a buffer kept between calls, so that
// checking a megabyte costs no fresh pages.
bool SameBytes(const std::filesystem::path& path, std::string_view expected);

// The warning of a job that read no point from `points`.
std::string NoPointWarning(const std::filesystem::path& points);

// What a job said, kept for checking after the run.
struct CollectingOutlets : Outlets {
    void SetStatus(const Text& text) override { statuses.push_back(messages::DeviceWording(text)); }
    void SetProgress(int position) override { positions.push_back(position); }
    void ShowMessage(const Text& text, MessageKind) override {
        messages.push_back(messages::DeviceWording(text));
    }

    std::vector<std::string> statuses;
    std::vector<int> positions;
    std::vector<std::string> messages;
};

// A slow, plain reading of the point-list rules, kept apart from the jobs' own code so that the
// targets compare two independent readings of the same bytes.
std::vector<std::string> ReferenceLines(std::string_view bytes);
void ReferenceSplit(std::string_view line, std::array<std::string, 7>& slots);

// The decimal value of `text`'s numeric prefix by strtod in the C locale; 0 with no number.
double ReferenceDecimal(const std::string& text);
// How many bytes of `text` that prefix takes, its leading space included; 0 with no number.
std::size_t ReferenceNumberLength(const std::string& text);

// The lines that remain once header lines are dropped, each with the slots it leaves behind.
std::vector<std::array<std::string, 7>> ReferencePoints(std::string_view bytes);

}  // namespace tarvelin::fuzz
