/*
 * Checks a tile server's address template and fills it in for single tiles. ParseTileServer goes
 * from cheap text checks to libcurl's own URL parser, which sees the template with zeros for the
 * placeholders, and returns the template as given with its credit. TileUrl relies on those checks
 * having passed: it replaces text and reports no errors.
 */
#include "tiles/tile_server.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/ascii.h"

namespace tarvelin::tiles {

namespace {

constexpr std::size_t kLongestTemplate = 2048;
constexpr std::array<std::string_view, 3> kPlaceholders = {"{z}", "{x}", "{y}"};
constexpr const char* kOpenStreetMapCredit = "© OpenStreetMap contributors";

// The search goes on behind the inserted text, so a replacement is not itself searched and the
// loop ends even if `to` contains `from`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

Status Refused(std::string_view urlTemplate, std::string_view reason) {
    return Status::Usage("Tile server \"" + std::string(urlTemplate) +
                         "\": " + std::string(reason));
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Text from curl_url_get belongs to libcurl's allocator and must go back through curl_free.
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// The part of the address libcurl reads, or none when it reads none.
std::optional<std::string> UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<char, CurlTextDeleter> owned(text);
    return std::string(text);
}

// The leading dot keeps the match to whole labels: "tile.openstreetmap.org" fits,
// "notopenstreetmap.org" does not. The bare domain is compared without the dot.
bool IsOpenStreetMapHost(std::string_view host) {
    constexpr std::string_view kDomain = ".openstreetmap.org";
    return EqualIgnoringAsciiCase(host, kDomain.substr(1)) ||
           (host.size() >= kDomain.size() &&
            EqualIgnoringAsciiCase(host.substr(host.size() - kDomain.size()), kDomain));
}

}  // namespace

// Tile z 3, x 4, y 2 turns "/{z}/{x}/{y}.png" into "/3/4/2.png". A placeholder that occurs twice
// is filled in twice.
std::string TileServer::TileUrl(const TileKey& key) const {
    std::string url = Replaced(urlTemplate, "{z}", std::to_string(key.z));
    url = Replaced(std::move(url), "{x}", std::to_string(key.x));
    return Replaced(std::move(url), "{y}", std::to_string(key.y));
}

bool NamesTileServer(std::string_view text) { return text.find("://") != std::string_view::npos; }

Result<TileServer> ParseTileServer(std::string_view urlTemplate,
                                   const std::optional<std::string>& attribution) {
    if (urlTemplate.size() > kLongestTemplate) {
        // Quotes only the first 64 bytes, to keep the message readable.
        return Refused(urlTemplate.substr(0, 64), "the address is too long");
    }
    if (std::any_of(urlTemplate.begin(), urlTemplate.end(),
                    [](unsigned char c) { return c <= ' ' || c == 0x7f; })) {
        return Refused(urlTemplate, "spaces and control characters have no place in the address");
    }
    const std::size_t schemeEnd = urlTemplate.find("://");
    const std::string_view scheme = urlTemplate.substr(0, schemeEnd);
    if (schemeEnd == std::string_view::npos ||
        (!EqualIgnoringAsciiCase(scheme, "http") && !EqualIgnoringAsciiCase(scheme, "https"))) {
        return Refused(urlTemplate, "only http:// and https:// tile servers are supported");
    }
    // Any brace left once the known placeholders are gone belongs to something TileUrl cannot
    // fill: "{s}" stays as it is, and "{{z}}" becomes "{0}".
    std::string numbered(urlTemplate);
    for (const std::string_view placeholder : kPlaceholders) {
        numbered = Replaced(std::move(numbered), placeholder, "0");
    }
    if (numbered.find_first_of("{}") != std::string::npos) {
        return Refused(urlTemplate, "only {z}, {x} and {y} can be filled in");
    }
    if (!std::all_of(kPlaceholders.begin(), kPlaceholders.end(), [&](std::string_view part) {
            return urlTemplate.find(part) != std::string_view::npos;
        })) {
        return Refused(urlTemplate,
                       "the address needs {z}, {x} and {y} where the tile's zoom, column and "
                       "row go");
    }
    // The authority runs to the first '/', '?' or '#', or to the end of the template. A brace in
    // it would let the tile's numbers choose the host, as in "{x}.example".
    const std::size_t authorityEnd = urlTemplate.find_first_of("/?#", schemeEnd + 3);
    const std::string_view authority =
        urlTemplate.substr(schemeEnd + 3, authorityEnd - (schemeEnd + 3));
    if (authority.empty()) {
        return Refused(urlTemplate, "the address names no host");
    }
    if (authority.find('{') != std::string_view::npos) {
        return Refused(urlTemplate, "the tile's numbers belong after the host");
    }
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (url == nullptr) {
        return Status::Error("Not enough memory to read a tile server's address");
    }
    // Parses the numbered form, which looks like an address that will really be asked for; braces
    // could be refused.
    if (curl_url_set(url.get(), CURLUPART_URL, numbered.c_str(), 0) != CURLUE_OK) {
        return Refused(urlTemplate, "not a valid address");
    }
    const std::optional<std::string> host = UrlPart(url.get(), CURLUPART_HOST);
    if (!host || host->empty()) {
        return Refused(urlTemplate, "the address names no host");
    }
    TileServer server{std::string(urlTemplate), attribution.value_or("")};
    // An attribution given as empty text is kept empty; only one not given at all gets the default
    // credit.
    if (!attribution && IsOpenStreetMapHost(*host)) {
        server.attribution = kOpenStreetMapCredit;
    }
    return server;
}

}  // namespace tarvelin::tiles
