#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability/write_record.h"

namespace tarvelin::test {

struct IoEvent {
    RecordKind kind;
    int fd;
    std::uint32_t flags;
    std::uint64_t offset;
    std::string path;
    std::string path2;
    std::string data;
};

// The write recorder's log, in order.
std::vector<IoEvent> ReadIoLog(const std::filesystem::path& log);

// What a power cut may leave of the files under some folders while a recorded run goes on. A
// file's data and length reach the disk at its sync; before that, each 4 KiB block written since
// the last sync may hold any of the versions it had since then (or its old bytes, zeros where
// the file grew), and the length any it had. Names created, renamed, linked or removed since the
// folder's last sync may or may not have happened, each on its own.
class DiskModel {
  public:
    // The regular files now under `roots`, taken as safely on the disk.
    explicit DiskModel(const std::vector<std::filesystem::path>& roots);

    void Apply(const IoEvent& event);

    // The way a state is drawn: nothing since the last syncs reached the disk, everything did,
    // each block and name on its own, or for each file and folder what was written up to a
    // moment of its own.
    enum class Draw { kNothing, kEverything, kEach, kPrefix };
    // Path → content of every file that has a name in that state.
    std::map<std::filesystem::path, std::string> State(Draw draw, std::mt19937& random) const;

    // The names created, renamed, linked or removed since their folder's last sync, in all
    // folders together.
    std::size_t PendingNameChanges() const;
    // The state in which exactly the pending name changes that `names` picks reached the disk
    // (bit i for the i-th, counted as PendingNameChanges counts them), with the files' contents
    // drawn as `contents` says.
    std::map<std::filesystem::path, std::string> State(std::uint64_t names, Draw contents,
                                                       std::mt19937& random) const;

  private:
    struct File {
        std::string current;
        std::string durable;
        // Since the last sync, in order: the length after each change, and each touched block's
        // new bytes, with the change's number.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> lengths;
        std::map<std::uint64_t, std::vector<std::pair<std::uint64_t, std::string>>> blocks;
    };
    struct NameChange {
        std::uint64_t sequence;
        std::string name;
        int file;           // -1 removes the name
        std::string moved;  // a name of the same folder that a rename took away
    };
    struct Folder {
        std::map<std::string, int> current;
        std::map<std::string, int> durable;
        std::vector<NameChange> changes;  // since the last sync
    };
    struct Open {
        int file = -1;  // -1 for a folder
        std::filesystem::path path;
    };

    int NewFile();
    int FileAt(const std::filesystem::path& path) const;  // -1 when there is none
    void Name(const std::filesystem::path& path, int file, const std::string& moved = {});
    void Change(File& file, std::uint64_t from, std::uint64_t to);
    std::string FileState(const File& file, Draw draw, std::mt19937& random) const;
    std::map<std::filesystem::path, std::string> Build(Draw draw, const std::uint64_t* names,
                                                       std::mt19937& random) const;

    std::vector<File> files_;
    std::map<std::filesystem::path, Folder> folders_;
    std::map<int, Open> open_;
    std::uint64_t sequence_ = 0;
};

}  // namespace tarvelin::test
