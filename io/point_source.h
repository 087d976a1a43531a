#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "io/point_list.h"
#include "io/stop_signal.h"

namespace tarvelin {

// One line of a point list as a source yields it.
struct PointLine {
    std::string text;          // without its line end
    FieldSlots slots;          // kept across lines: a line overwrites only the slots it fills
    std::uint64_t number = 0;  // from 1

    bool IsHeader() const { return IsHeaderLine(slots); }
};

// Where every job reads its points from: a point list file today, a GIS layer later. Lines come
// in order, header lines included, each split into its slots once.
class PointSource {
  public:
    virtual ~PointSource() = default;
    // The input's size in bytes, 0 when unknown (a pipe): what progress is measured against.
    virtual std::uint64_t Length() const = 0;
    // How much of it the lines so far took.
    virtual std::uint64_t BytesRead() const = 0;
    // The next line into `line`. False at the end, or on an error (see Failed()).
    virtual bool Next(PointLine& line) = 0;
    // Set when reading stopped on an error rather than at the end; Error() names the file and
    // the reason.
    virtual bool Failed() const = 0;
    virtual const std::string& Error() const = 0;
    // A source that waits for its input (a pipe) gives up once `stop` is raised, and Next()
    // then fails; null: it waits as long as it takes.
    virtual void StopOn(const StopSignal* stop) = 0;
};

// A comma-separated point list file.
class PointListFile : public PointSource {
  public:
    // On failure `error` names the file and the system's reason.
    bool Open(const std::filesystem::path& path, std::string& error) {
        return reader_.Open(path, error);
    }
    std::uint64_t Length() const override { return reader_.Length(); }
    std::uint64_t BytesRead() const override { return reader_.BytesRead(); }
    bool Next(PointLine& line) override {
        if (!reader_.ReadLine(line.text)) {
            return false;
        }
        ++line.number;
        SplitLine(line.text, line.slots);
        return true;
    }
    bool Failed() const override { return reader_.Failed(); }
    const std::string& Error() const override { return reader_.Error(); }
    void StopOn(const StopSignal* stop) override { reader_.StopOn(stop); }

  private:
    PointFileReader reader_;
};

}  // namespace tarvelin
