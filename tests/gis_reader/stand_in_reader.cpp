// A GIS reader that breaks down in each of the ways the program must report, chosen by the
// name of the source it is asked to read: the program's side of the reader is shown on it.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gis_reader/reader_frames.h"
#include "io/file_io.h"

namespace {

using tarvelin::gis_reader::Frame;
using tarvelin::gis_reader::FrameKind;

constexpr int kChannel = 3;

void Send(const std::string& bytes) {
    if (tarvelin::WriteAll(kChannel, bytes.data(), bytes.size()) != 0) {
        std::_Exit(EXIT_FAILURE);
    }
}

}  // namespace

int main() {
    std::string request;
    char block[4096];
    for (ssize_t got; (got = ::read(kChannel, block, sizeof block)) > 0;) {
        request.append(block, static_cast<std::size_t>(got));
    }
    tarvelin::gis_reader::FrameSplitter frames;
    frames.Append(request);
    FrameKind kind{};
    std::string payload;
    tarvelin::gis_reader::ReaderRequest asked;
    if (!frames.Next(kind, payload) || !tarvelin::gis_reader::ParseRequest(payload, asked)) {
        return EXIT_FAILURE;
    }
    const std::string name = asked.source.filename().string();
    Send(Frame(FrameKind::kReading, "GPX"));
    if (name == "abort.gpx") {
        std::abort();
    }
    if (name == "exit.gpx") {
        std::_Exit(3);
    }
    if (name == "junk.gpx") {
        Send(Frame(FrameKind::kProgress, "not a number"));
    } else if (name == "lines.gpx") {
        Send(Frame(FrameKind::kLines, "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"));
    }
    // Then ends without its result.
    return EXIT_SUCCESS;
}
