#pragma once

#include <cstdint>

namespace tarvelin::test {

// One record of the write recorder's log: this head, then `pathLength` bytes of path,
// `path2Length` bytes of a second path and, for a write, `length` bytes of data.
enum class RecordKind : std::uint32_t {
    kOpen,      // fd opened `path`; flags say how
    kWrite,     // `length` bytes at `offset` of fd
    kTruncate,  // fd's file cut or grown to `offset` bytes
    kSync,      // fsync or fdatasync of fd, a file or a folder
    kClose,     // fd closed
    kRename,    // `path` renamed to `path2`
    kLinkOpen,  // the file open as fd linked as `path2`
    kLinkName,  // `path` linked as `path2`
    kUnlink,    // `path` removed
};

// kOpen's flags.
inline constexpr std::uint32_t kOpenedCreated = 1;   // the name did not exist before
inline constexpr std::uint32_t kOpenedFolder = 2;    // a folder, opened to sync it
inline constexpr std::uint32_t kOpenedNameless = 4;  // O_TMPFILE in folder `path`

struct RecordHead {
    std::uint32_t kind;
    std::int32_t fd;
    std::uint32_t flags;
    std::uint32_t pathLength;
    std::uint32_t path2Length;
    std::uint32_t unused;
    std::uint64_t offset;
    std::uint64_t length;
};

}  // namespace tarvelin::test
