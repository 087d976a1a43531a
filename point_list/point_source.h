#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"
#include "io/stop_signal.h"
#include "io/temporary_file.h"
#include "point_list/point_list.h"

// Qt defines `slots` as a keyword macro, and the dialog includes this header after Qt's.
#pragma push_macro("slots")
#undef slots

namespace tarvelin {

// One line of a point list as a source yields it. The views last until the source's next line:
// a source that cuts lines of text uses Take() and Keep(); one that makes its slots otherwise
// sets them as views of storage of its own that lasts as long. Not copied, since the slots may
// view storage of this object's own.
class PointLine {
  public:
    PointLine() = default;
    PointLine(const PointLine&) = delete;
    PointLine& operator=(const PointLine&) = delete;

    std::string_view text;     // without its line end
    FieldViews slots;          // kept across lines: a line overwrites only the slots it fills
    std::uint64_t number = 0;  // from 1

    bool IsHeader() const { return IsHeaderLine(slots[kId]); }

    // The next line: `text` must last until the next Take() or Keep(). Counts the line.
    void Take(std::string_view lineText) {
        text = lineText;
        ++number;
        const std::size_t filled = SplitLine(text, slots);
        std::fill_n(borrowed_.begin(), filled, true);
    }
    // Gives the slots that view line text copies of their own, which outlive that text: what a
    // source does before the storage of its lines moves.
    void Keep() {
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (borrowed_[slot]) {
                kept_[slot].assign(slots[slot]);
                slots[slot] = kept_[slot];
                borrowed_[slot] = false;
            }
        }
        text = {};
    }

  private:
    FieldSlots kept_;
    std::array<bool, kSlotCount> borrowed_{};  // the slot views line text, not kept_
};

// Where every job reads its points from: a point list file, the user's or the one a GIS file's
// import made (see PointInput). Lines come in order, header lines included, each split into its
// slots once.
class PointListFile {
  public:
    // A failure names the file (as `shownAs` when given) and the system's reason.
    Status Open(const std::filesystem::path& path, const std::filesystem::path& shownAs = {}) {
        return reader_.Open(path, shownAs);
    }
    // The input's size in bytes, 0 when unknown (a pipe): what progress is measured against.
    std::uint64_t Length() const { return reader_.Length(); }
    // How much of it the lines so far took.
    std::uint64_t BytesRead() const { return reader_.BytesRead(); }
    // The next line into `line`. False at the end, or on an error (see ReadStatus()).
    bool Next(PointLine& line) {
        if (!reader_.LineWaiting()) {
            line.Keep();
        }
        std::string_view text;
        if (!reader_.ReadLine(text)) {
            return false;
        }
        line.Take(text);
        return true;
    }
    // Failed when reading stopped on an error rather than at the end, naming the file and the
    // reason.
    const Status& ReadStatus() const { return reader_.ReadStatus(); }
    // A list that waits for its input (a pipe) gives up once `stop` is raised, and Next() then
    // fails; null: it waits as long as it takes.
    void StopOn(const StopSignal* stop) { reader_.StopOn(stop); }
    // See PointFileReader::NoteLongLineIn.
    void NoteLongLineIn(LongLine* note) { reader_.NoteLongLineIn(note); }

  private:
    PointFileReader reader_;
};

// The points a job reads, known by the file the user named: a point list read where it lies,
// or the point list an import made of a GIS file, kept in a temporary file. Each Open() starts
// again at the first line, so a job may read the points more than once.
class PointInput {
  public:
    // A point list file; implicit, so that a job given a path reads that list.
    PointInput(std::filesystem::path path) : path_(std::move(path)) {}
    // The lines of `copy` stand for those of `path`.
    PointInput(std::filesystem::path path, std::shared_ptr<const TemporaryFile> copy)
        : path_(std::move(path)), copy_(std::move(copy)) {}

    // The file the user named: what no output may overwrite, what messages name.
    const std::filesystem::path& Path() const { return path_; }
    // Whether the lines are a copy, not the file at Path() (so it is no package either).
    bool IsCopy() const { return copy_ != nullptr; }
    // The file the lines are read from: Path() itself, or the copy.
    std::filesystem::path ListPath() const { return copy_ ? copy_->ReadPath() : path_; }
    // A failure names Path() and the reason.
    Status Open(PointListFile& reader) const {
        reader.NoteLongLineIn(longLine_.get());
        return copy_ ? reader.Open(copy_->ReadPath(), path_) : reader.Open(path_);
    }
    // The first line longer than kLongLineBytes that a reading of these points met.
    const LongLine& FirstLongLine() const { return *longLine_; }

  private:
    std::filesystem::path path_;
    std::shared_ptr<const TemporaryFile> copy_;
    std::shared_ptr<LongLine> longLine_ = std::make_shared<LongLine>();
};

}  // namespace tarvelin

#pragma pop_macro("slots")
