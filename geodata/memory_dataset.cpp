/*
 * Has GDAL build a dataset under /vsimem and then copies the finished files to disk. The
 * constructor only derives names; GDAL creates the files under Path(), and CopyOut takes whatever
 * it finds in that folder, side files included. The dataset must be closed before CopyOut, since
 * GDAL may hold back parts of it until then.
 */
#include "geodata/memory_dataset.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/number_text.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace {

// About what a shapefile takes per byte of its source: a list's texts are padded to the
// widest of their column; a package's 9-byte record becomes ten fields.
constexpr std::uintmax_t kListGrowth = 2;
constexpr std::uintmax_t kPackageGrowth = 20;
// Keeps the whole export within about 200 MB.
constexpr std::uintmax_t kMemoryLimit = std::uintmax_t{128} << 20;

// Returns 0 or the errno of the first failure. O_EXCL refuses a name that already exists, so no
// file is overwritten.
int WriteFile(int folder, const char* name, const GByte* data, vsi_l_offset size) {
    const int fd =
        ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int errnum = WriteAll(fd, reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    if (::close(fd) != 0 && errnum == 0) {
        errnum = errno;
    }
    return errnum;
}

}  // namespace

// `temporary` is held by reference and must outlive this object.
MemoryDataset::MemoryDataset(const TemporaryDataset& temporary)
    : temporary_(temporary),
      folder_("/vsimem/tarvelin-" + DecimalText(std::int64_t{::getpid()})),
      path_(folder_ + "/" + temporary.path.filename().string()) {}

// Frees what a failed or skipped CopyOut left in memory.
MemoryDataset::~MemoryDataset() { VSIRmdirRecursive(folder_.c_str()); }

Status MemoryDataset::CopyOut(const std::filesystem::path& out) const {
    const CPLStringList names(VSIReadDir(folder_.c_str()));
    for (int i = 0; i < names.size(); ++i) {
        const std::string name = folder_ + "/" + names[i];
        vsi_l_offset size = 0;
        // FALSE leaves the buffer owned by the file in memory, so the unlink must come after the
        // write.
        const GByte* data = VSIGetMemFileBuffer(name.c_str(), &size, FALSE);
        const int errnum =
            data == nullptr ? EIO : WriteFile(temporary_.folderFd, names[i], data, size);
        VSIUnlink(name.c_str());
        if (errnum != 0) {
            return FileFailure("Cannot write", out, errnum);
        }
    }
    return {};
}

// A list may have up to 64 MiB (128 / 2), a package about 6.4 MiB (128 / 20); an unreadable size
// gives false.
bool FitsInMemory(const std::filesystem::path& source, bool package) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(source, failure);
    return !failure && size * (package ? kPackageGrowth : kListGrowth) <= kMemoryLimit;
}

}  // namespace tarvelin::geodata
