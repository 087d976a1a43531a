#pragma once

#include <optional>
#include <string>

namespace tarvelin {

// Caption of every message that names none: the base name of the desktop program.
inline constexpr const char* kApplicationTitle = "tarvelin";

// The only ways a job reaches its user: the status line, the progress bar (0-100; the outlet
// clamps) and modal messages. The dialog, the command-line tool and the tests implement it.
class Outlets {
  public:
    virtual ~Outlets() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgress(int position) = 0;
    // Blocks until the user has dismissed it. No caption means kApplicationTitle.
    virtual void ShowMessage(const std::string& text,
                             const std::optional<std::string>& caption = std::nullopt) = 0;
};

}  // namespace tarvelin
