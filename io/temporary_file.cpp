#include "io/temporary_file.h"

#include <unistd.h>

#include "io/file_io.h"

namespace tarvelin {

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Status TemporaryFile::Open(std::string_view stem) {
    const Result<int> opened = OpenNamelessTemporary(stem, folder_);
    if (!opened) {
        return opened.Failure();
    }
    fd_ = *opened;
    writer_.Attach(fd_);
    return {};
}

Status TemporaryFile::Finish() {
    if (const int errnum = writer_.Flush(); errnum != 0) {
        return FileFailure("Cannot write a temporary file in", folder_, errnum);
    }
    return {};
}

std::filesystem::path TemporaryFile::ReadPath() const { return DescriptorPath(fd_); }

}  // namespace tarvelin
