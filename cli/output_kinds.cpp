/*
 * Keeps a command from replacing a file of another kind by mistake: the paths are first checked
 * against the inputs, then what each one holds is compared with what is to be written.
 */
#include "cli/output_kinds.h"

#include <string>

#include "core/quoted_text.h"
#include "io/output_place.h"

namespace tarvelin::cli {

void AddForceFlag(CLI::App& command, bool& force) {
    command.add_flag("--force", force,
                     "replace an output that holds another kind of file (a point list, a "
                     "package, an Earth file, a picture, a web page)");
}

Status CheckReplacing(const std::vector<KindOfOutput>& outputs,
                      const std::vector<std::filesystem::path>& inputs, bool force) {
    std::vector<std::filesystem::path> paths;
    for (const KindOfOutput& output : outputs) {
        paths.push_back(output.path);
    }
    // --force skips only the comparison of kinds: a failure of CheckOutputs is returned with or
    // without it.
    if (Status free = CheckOutputs(paths, inputs); !free || force) {
        return free;
    }
    for (const auto& [path, writing] : outputs) {
        // Stops at the first output that differs, so with several only that one is named. A
        // picture over a picture passes; a picture over a point list does not.
        if (const FileKind found = KindOfFile(path);
            found != FileKind::kNothing && found != writing) {
            return RefuseReplacing(path, found, FileKindName(writing));
        }
    }
    return {};
}

Status RefuseReplacing(const std::filesystem::path& output, FileKind found,
                       std::string_view writing) {
    return Status::Error(QuotedText(output.string(), ForeignBytes::kEscaped) + " is " +
                         std::string(FileKindName(found)) + ", not " + std::string(writing) +
                         "; give --force to replace it");
}

}  // namespace tarvelin::cli
