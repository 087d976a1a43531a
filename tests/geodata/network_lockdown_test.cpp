// Behind the driver list: once GDAL is set up, neither its HTTP fetches nor /vsicurl/ reach a
// server, whatever asks for them.
#include <arpa/inet.h>
#include <cpl_conv.h>
#include <cpl_http.h>
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "geodata/vector_source.h"

namespace tarvelin::geodata {
namespace {

TEST(NetworkLockdownTest, HttpFetchesAndVsicurlMakeNoConnection) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // Should a request go out after all, it fails the test in seconds instead of hanging it.
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "3");
    RegisterDrivers();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLHTTPResult* fetched = CPLHTTPFetch((url + "/x.xsd").c_str(), nullptr);
    ASSERT_NE(fetched, nullptr);
    EXPECT_NE(fetched->nStatus, 0);
    CPLHTTPDestroyResult(fetched);
    VSIStatBufL status;
    EXPECT_NE(VSIStatL(("/vsicurl/" + url + "/x.geojson").c_str(), &status), 0);
    VSILFILE* file = VSIFOpenL(("/vsicurl/" + url + "/x.geojson").c_str(), "rb");
    EXPECT_EQ(file, nullptr);
    if (file != nullptr) {
        VSIFCloseL(file);
    }
    CPLPopErrorHandler();

    pollfd waiting{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "a connection reached the listener";
    ::close(listener);
}

}  // namespace
}  // namespace tarvelin::geodata
