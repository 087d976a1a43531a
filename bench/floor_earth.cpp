// The Earth conversion at the least cost the rules allow: the whole point list mapped into
// memory (read where the page cache holds it, no copy), every line cut into views of the map
// (so a slot a line leaves alone needs no copy), the lines copied once, into one reused block
// that is written whenever it fills, the file synced at the end. Same rules, same bytes as
// `tarvelin-cli earth`; no progress, no temporary file, no checks beyond the system calls'.
// What the tool's conversion is measured against.
//   floor_earth POINTS EARTH
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

void Fail(const char* what, const char* path) {
    std::fprintf(stderr, "%s %s: %s\n", what, path, std::strerror(errno));
}

class Output {
  public:
    explicit Output(int fd) : fd_(fd), block_(kBlock, '\0') {}

    bool Line(const std::array<std::string_view, 7>& slots) {
        std::size_t size = 9;
        for (const std::string_view slot : slots) {
            size += slot.size();
        }
        if (size > kBlock - used_ && !Flush()) {
            return false;
        }
        if (size > kBlock) {
            block_.resize(size);
        }
        char* at = block_.data() + used_;
        for (const auto& [slot, after] : kPieces) {
            at = std::copy(slots[slot].begin(), slots[slot].end(), at);
            *at++ = after;
        }
        *at++ = '\r';
        *at++ = '\n';
        used_ = static_cast<std::size_t>(at - block_.data());
        return true;
    }

    bool Flush() {
        for (std::size_t done = 0; done < used_;) {
            const ssize_t put = write(fd_, block_.data() + done, used_ - done);
            if (put < 0) {
                return false;
            }
            done += static_cast<std::size_t>(put);
        }
        used_ = 0;
        return true;
    }

  private:
    static constexpr std::size_t kBlock = 1 << 20;
    static constexpr std::pair<int, char> kPieces[] = {{0, '-'}, {1, '-'}, {4, '-'}, {5, '-'},
                                                       {6, '('}, {2, ','}, {3, ')'}};
    int fd_;
    std::string block_;
    std::size_t used_ = 0;
};

bool Convert(std::string_view input, Output& out) {
    if (input.starts_with("\xEF\xBB\xBF")) {
        input.remove_prefix(3);
    }
    std::array<std::string_view, 7> slots{};
    while (!input.empty()) {
        const std::size_t newline = input.find('\n');
        std::string_view line = input.substr(0, newline);
        input.remove_prefix(newline == std::string_view::npos ? input.size() : newline + 1);
        if (newline != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        for (std::size_t index = 0; index < slots.size() && !line.empty(); ++index) {
            const std::size_t comma = line.find(',');
            slots[index] = line.substr(0, comma);
            line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
        }
        if (slots[0] != "IDX" && !out.Line(slots)) {
            return false;
        }
    }
    return out.Flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: floor_earth POINTS EARTH\n");
        return 2;
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || fstat(in, &info) != 0) {
        Fail("cannot open", argv[1]);
        return 1;
    }
    const auto length = static_cast<std::size_t>(info.st_size);
    void* mapped = length == 0 ? nullptr : mmap(nullptr, length, PROT_READ, MAP_PRIVATE, in, 0);
    if (mapped == MAP_FAILED) {
        Fail("cannot map", argv[1]);
        return 1;
    }
    const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("cannot create", argv[2]);
        return 1;
    }
    Output out(fd);
    const std::string_view input(static_cast<const char*>(mapped), length);
    if (!Convert(input, out) || fsync(fd) != 0 || close(fd) != 0) {
        Fail("cannot write", argv[2]);
        return 1;
    }
    return 0;
}
