/*
 * Replays a recorded log of file operations and builds the folder contents that a power cut could
 * leave. ReadIoLog turns the log into events, and Apply, fed with them in log order, keeps a
 * current and a durable view of contents and names, plus the changes between the two. A sync
 * copies the current view over the durable one and drops those changes. Build starts from the
 * durable names and lays pending changes over them, with FileState doing the same for contents;
 * neither alters the model, so many states can be drawn between two events.
 */
#include "tests/reliability/disk_model.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace tarvelin::test {

namespace {

constexpr std::uint64_t kBlock = 4096;

bool Coin(std::mt19937& random) { return std::uniform_int_distribution<int>(0, 1)(random) == 1; }

// Both bounds of the distribution are inclusive, so `choices` must be at least 1 or the
// subtraction wraps. Callers pass a count plus one, with 0 standing for the state at the last
// sync.
std::size_t Pick(std::size_t choices, std::mt19937& random) {
    return std::uniform_int_distribution<std::size_t>(0, choices - 1)(random);
}

}  // namespace

std::vector<IoEvent> ReadIoLog(const std::filesystem::path& log) {
    const std::string bytes = ReadFile(log);
    std::vector<IoEvent> events;
    for (std::size_t at = 0; at < bytes.size();) {
        RecordHead head{};
        if (bytes.size() - at < sizeof head) {
            throw std::runtime_error("the write log ends inside a record");
        }
        std::memcpy(&head, bytes.data() + at, sizeof head);
        at += sizeof head;
        IoEvent event{
            static_cast<RecordKind>(head.kind), head.fd, head.flags, head.offset, {}, {}, {}};
        // Only a write has data bytes after its paths. Skipping the length of another kind would
        // put the next head at the wrong position.
        const std::uint64_t dataLength = event.kind == RecordKind::kWrite ? head.length : 0;
        if (bytes.size() - at < head.pathLength + head.path2Length + dataLength) {
            throw std::runtime_error("the write log ends inside a record");
        }
        event.path = bytes.substr(at, head.pathLength);
        at += head.pathLength;
        event.path2 = bytes.substr(at, head.path2Length);
        at += head.path2Length;
        event.data = bytes.substr(at, dataLength);
        at += dataLength;
        events.push_back(std::move(event));
    }
    return events;
}

DiskModel::DiskModel(const std::vector<std::filesystem::path>& roots) {
    for (const auto& root : roots) {
        folders_[root];
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_directory()) {
                folders_[entry.path()];
            } else if (entry.is_regular_file()) {
                const int file = NewFile();
                // Both views start equal with no change recorded, so until an event alters the
                // file, any draw gives these bytes.
                files_[file].current = files_[file].durable = ReadFile(entry.path());
                auto& folder = folders_[entry.path().parent_path()];
                folder.current[entry.path().filename()] = file;
                folder.durable[entry.path().filename()] = file;
            }
        }
    }
}

int DiskModel::NewFile() {
    // Files are numbered by position and never removed, so a number held by a name, a pending
    // change or an open descriptor stays valid after an unlink or a close.
    files_.emplace_back();
    return static_cast<int>(files_.size() - 1);
}

int DiskModel::FileAt(const std::filesystem::path& path) const {
    const auto folder = folders_.find(path.parent_path());
    if (folder == folders_.end()) {
        return -1;
    }
    const auto name = folder->second.current.find(path.filename());
    return name == folder->second.current.end() ? -1 : name->second;
}

// Alters the current names at once and queues the same step as one pending change, which a drawn
// state applies or skips whole.
void DiskModel::Name(const std::filesystem::path& path, int file, const std::string& moved) {
    auto& folder = folders_[path.parent_path()];
    if (file < 0) {
        folder.current.erase(path.filename());
    } else {
        folder.current[path.filename()] = file;
    }
    if (!moved.empty()) {
        folder.current.erase(moved);
    }
    folder.changes.push_back({++sequence_, path.filename(), file, moved});
}

// Must run after the edit, because it saves the new length and copies whole blocks from the new
// content. `to` is exclusive and `from` is rounded down to its block: 10 bytes written at 5000
// save only block 1, which starts at 4096.
void DiskModel::Change(File& file, std::uint64_t from, std::uint64_t to) {
    ++sequence_;
    file.lengths.emplace_back(sequence_, file.current.size());
    for (std::uint64_t block = from / kBlock; block * kBlock < to; ++block) {
        std::string bytes(kBlock, '\0');
        // Bytes past the end stay zero. Cutting 10000 bytes to 5000 saves block 1 with 904 old
        // bytes and then zeros, and block 2 as zeros alone. The check also matters because copy
        // throws when its position lies beyond the end.
        if (block * kBlock < file.current.size()) {
            file.current.copy(bytes.data(), kBlock, block * kBlock);
        }
        file.blocks[block].emplace_back(sequence_, std::move(bytes));
    }
}

void DiskModel::Apply(const IoEvent& event) {
    const std::filesystem::path path = event.path;
    const std::filesystem::path path2 = event.path2;
    switch (event.kind) {
        case RecordKind::kOpen: {
            Open open{-1, path};
            if ((event.flags & kOpenedNameless) != 0) {
                open.file = NewFile();
            } else if ((event.flags & kOpenedFolder) == 0) {
                // A created file gets a new number even if the name is known. An open that created
                // nothing but finds no known name gets an empty file, so that later writes have a
                // target.
                open.file = (event.flags & kOpenedCreated) != 0 ? -1 : FileAt(path);
                if (open.file < 0) {
                    open.file = NewFile();
                    Name(path, open.file);
                }
            }
            open_[event.fd] = open;
            return;
        }
        case RecordKind::kWrite: {
            // The outer `at` also rejects a folder's descriptor, whose -1 becomes a huge index.
            File& file = files_.at(open_.at(event.fd).file);
            const std::uint64_t end = event.offset + event.data.size();
            if (file.current.size() < end) {
                file.current.resize(end, '\0');
            }
            file.current.replace(event.offset, event.data.size(), event.data);
            Change(file, event.offset, end);
            return;
        }
        case RecordKind::kTruncate: {
            File& file = files_.at(open_.at(event.fd).file);
            const std::uint64_t before = file.current.size();
            file.current.resize(event.offset, '\0');
            // The record's offset is the new length. Ordering the two lengths covers both cutting
            // and growing.
            Change(file, std::min(before, event.offset), std::max(before, event.offset));
            return;
        }
        case RecordKind::kSync: {
            const Open& open = open_.at(event.fd);
            // Syncing a file settles its content but not its name: a new file can still be missing
            // until its folder is synced too.
            if (open.file < 0) {
                Folder& folder = folders_[open.path];
                folder.durable = folder.current;
                folder.changes.clear();
            } else {
                File& file = files_[open.file];
                file.durable = file.current;
                file.lengths.clear();
                file.blocks.clear();
            }
            return;
        }
        case RecordKind::kClose:
            open_.erase(event.fd);
            return;
        case RecordKind::kRename:
            if (const int file = FileAt(path); file >= 0) {
                // One folder's rename is one change: the name moves or it does not.
                if (path.parent_path() == path2.parent_path()) {
                    Name(path2, file, path.filename());
                } else {
                    // Across folders these are two separate changes, so a state may hold the file
                    // under both names or under neither.
                    Name(path2, file);
                    Name(path, -1);
                }
            }
            return;
        case RecordKind::kLinkOpen:
            Name(path2, open_.at(event.fd).file);
            return;
        case RecordKind::kLinkName:
            if (const int file = FileAt(path); file >= 0) {
                Name(path2, file);
            }
            return;
        case RecordKind::kUnlink:
            Name(path, -1);
            return;
    }
}

std::string DiskModel::FileState(const File& file, Draw draw, std::mt19937& random) const {
    if (draw == Draw::kNothing || file.lengths.empty()) {
        return file.durable;
    }
    if (draw == Draw::kEverything) {
        return file.current;
    }
    // For a prefix: the changes up to a moment reached the disk, none after it.
    std::uint64_t moment = 0;
    std::uint64_t length = file.durable.size();
    if (draw == Draw::kPrefix) {
        // With 0 reached, `moment` stays 0, below any recorded number since the counter is raised
        // before use, so no block is replaced.
        const std::size_t reached = Pick(file.lengths.size() + 1, random);
        if (reached > 0) {
            std::tie(moment, length) = file.lengths[reached - 1];
        }
    } else {
        // The length is drawn apart from the blocks, so the mix may match no moment of the run.
        const std::size_t choice = Pick(file.lengths.size() + 1, random);
        if (choice > 0) {
            length = file.lengths[choice - 1].second;
        }
    }
    std::string state = file.durable;
    state.resize(length, '\0');
    for (const auto& [block, versions] : file.blocks) {
        if (block * kBlock >= length) {
            break;
        }
        const std::string* chosen = nullptr;
        if (draw == Draw::kPrefix) {
            // Versions are in ascending order, so the last match is the newest one at that moment.
            for (const auto& [sequence, bytes] : versions) {
                if (sequence <= moment) {
                    chosen = &bytes;
                }
            }
        } else if (const std::size_t choice = Pick(versions.size() + 1, random); choice > 0) {
            chosen = &versions[choice - 1].second;
        }
        if (chosen != nullptr) {
            // Saved copies are full blocks, so the last is clipped: at length 5000, block 1
            // supplies 904 bytes. Unclipped, it would lengthen the file.
            state.replace(block * kBlock, std::min(kBlock, length - block * kBlock), *chosen, 0,
                          std::min(kBlock, length - block * kBlock));
        }
    }
    return state;
}

std::size_t DiskModel::PendingNameChanges() const {
    std::size_t count = 0;
    for (const auto& [path, folder] : folders_) {
        count += folder.changes.size();
    }
    return count;
}

std::map<std::filesystem::path, std::string> DiskModel::State(Draw draw,
                                                              std::mt19937& random) const {
    return Build(draw, nullptr, random);
}

std::map<std::filesystem::path, std::string> DiskModel::State(std::uint64_t names, Draw contents,
                                                              std::mt19937& random) const {
    return Build(contents, &names, random);
}

// With `picked` set, its bits alone decide the names and `draw` affects only the contents.
std::map<std::filesystem::path, std::string> DiskModel::Build(Draw draw,
                                                              const std::uint64_t* picked,
                                                              std::mt19937& random) const {
    std::map<std::filesystem::path, std::string> state;
    std::map<int, const std::string*> drawn;  // a file under two names is one file
    std::size_t pending = 0;
    for (const auto& [path, folder] : folders_) {
        std::map<std::string, int> names = folder.durable;
        std::size_t reached = folder.changes.size();
        if (draw == Draw::kNothing) {
            reached = 0;
        } else if (draw == Draw::kPrefix && picked == nullptr) {
            reached = Pick(folder.changes.size() + 1, random);
        }
        // `pending` also counts skipped changes and runs on across folders. If the first folder
        // has 2 changes, bit 2 is the next folder's first.
        for (std::size_t i = 0; i < folder.changes.size(); ++i, ++pending) {
            const NameChange& change = folder.changes[i];
            const bool happened = picked != nullptr     ? ((*picked >> pending) & 1) != 0
                                  : draw == Draw::kEach ? Coin(random)
                                                        : i < reached;
            if (!happened) {
                continue;
            }
            // Changes apply in order, but a later one does not need an earlier one: if a file's
            // creation is skipped, its rename still sets the new name, and erasing the absent old
            // one does nothing.
            if (change.file < 0) {
                names.erase(change.name);
            } else {
                names[change.name] = change.file;
            }
            if (!change.moved.empty()) {
                names.erase(change.moved);
            }
        }
        for (const auto& [name, file] : names) {
            auto found = drawn.find(file);
            if (found == drawn.end()) {
                auto& content = state[path / name];
                content = FileState(files_[file], draw, random);
                // The pointer stays valid because inserting into a std::map does not move its
                // elements.
                drawn[file] = &content;
            } else {
                state[path / name] = *found->second;
            }
        }
    }
    return state;
}

}  // namespace tarvelin::test
