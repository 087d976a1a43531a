#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tarvelin::ui {

// The program's own options; everything else on its command line must be one of Qt's.
inline constexpr std::string_view kDataFolderOption = "--data-folder";
inline constexpr std::string_view kVersionOption = "--version";
inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kShortHelpOption = "-h";
inline constexpr std::array kOwnOptions = {kDataFolderOption, kVersionOption, kHelpOption,
                                           kShortHelpOption};

// The first argument that is neither the program's own option nor one that Qt takes (with its
// value, where it takes one), if any. Asked before Qt starts, so that a mistyped option is
// named even where Qt could not start.
std::optional<std::string_view> UnknownArgument(int argc, const char* const* argv);

}  // namespace tarvelin::ui
