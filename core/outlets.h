#pragma once

#include <string>

namespace tarvelin {

// Caption of every message that names none: the base name of the desktop program.
inline constexpr const char* kApplicationTitle = "tarvelin";

// What a message means to its user. Front ends decide by it where a message goes and how it
// is framed (a completion on standard output, or in a box captioned "info"), never by its text.
enum class MessageKind {
    kCompletion,  // the job did what was asked
    kNotice,      // worth knowing, no failure
    kWarning,     // the job did what was asked, but likely not what was meant: said even when quiet
    kError,       // the job failed, or part of it did
    kUsage,       // the request cannot be done as asked: the front end says how to ask
};

// The jobs' own fixed texts, named so that each front end words them its own way: the dialog as
// the devices' users know them, the command line in English.
enum class JobText {
    kNone,  // a text made at run time (a file's name and the system's reason), shown as it is
    kImportStarts,
    kExportStarts,
    kPurgeStarts,
    kEarthWrittenTo,  // the file's path follows
    kNothingToDelete,
    kPackagingDone,
    kEarthDone,
};

// One text of a job: a fixed text, followed by `detail`; or `detail` alone.
struct Text {
    Text(std::string runTime) : detail(std::move(runTime)) {}  // NOLINT: a plain text is a Text
    Text(const char* runTime) : detail(runTime) {}             // NOLINT
    explicit Text(JobText jobText, std::string after = {})
        : fixed(jobText), detail(std::move(after)) {}

    JobText fixed = JobText::kNone;
    std::string detail;
};

// The only ways a job reaches its user: the status line, the progress bar (0-100; the outlet
// clamps) and modal messages. The dialog, the command-line tool and the tests implement it.
class Outlets {
  public:
    virtual ~Outlets() = default;
    virtual void SetStatus(const Text& text) = 0;
    virtual void SetProgress(int position) = 0;
    // Blocks until the user has dismissed it.
    virtual void ShowMessage(const Text& text, MessageKind kind) = 0;
};

}  // namespace tarvelin
