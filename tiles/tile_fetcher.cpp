/*
 * Downloads tiles over HTTP with libcurl's multi interface, on the thread that calls Fetch. Fetch
 * keeps waiting keys in a queue and gives a key under way a Transfer, which Start ties to a curl
 * handle; libcurl then calls TakeHeader and TakeBody to fill it. When the transfer ends, Outcome
 * turns it into a tile with an expiry time, or into a failure, for the caller's callback. libcurl
 * holds plain pointers into a Transfer, so it lives behind a unique_ptr and keeps its address
 * while the list around it changes.
 */
#include "tiles/tile_fetcher.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <memory>
#include <optional>

#include "core/version.h"
#include "tiles/tile_image.h"

namespace tarvelin::tiles {

namespace {

constexpr long kConnections = 2;
constexpr long kConnectSeconds = 10;
constexpr long kTileSeconds = 30;
constexpr long kRedirects = 5;
// The longest a single poll waits, and so about how late a raised stop is noticed while the
// network is quiet.
constexpr int kPollMilliseconds = 100;
// Where a server says nothing of how long a tile keeps: a week, as OpenStreetMap's tile usage
// policy asks of clients at the least.
constexpr std::time_t kDefaultFreshness = 7 * 24 * 3600;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// One request under way.
struct Transfer {
    TileKey key;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::string body;
    bool tooLarge = false;
    // Unset means the answer did not say, which ExpiryOf tells apart from 0, stale at once.
    std::optional<std::time_t> maxAge;
    std::optional<std::time_t> expires;
    std::optional<std::time_t> date;
    bool noStore = false;
    char error[CURL_ERROR_SIZE] = {};
};

// libcurl hands over the body in pieces. A piece is counted before it is appended, so the body
// cannot pass kLargestTileBytes (4194304): one that would bring it to 4194305 is left out.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* closure) {
    auto* transfer = static_cast<Transfer*>(closure);
    const std::size_t length = size * count;
    if (transfer->body.size() + length > kLargestTileBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    transfer->body.append(data, length);
    return length;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// Takes off the line end too, which libcurl leaves on the header lines it hands over.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// curl_getdate wants a terminated string, hence the copy, and answers -1 for text it cannot read
// as a date.
std::optional<std::time_t> HttpDate(std::string_view value) {
    const std::time_t time = curl_getdate(std::string(value).c_str(), nullptr);
    return time < 0 ? std::nullopt : std::optional<std::time_t>(time);
}

void ReadCacheControl(Transfer& transfer, std::string_view value) {
    const std::string lowered = Lowered(value);
    if (lowered.find("no-store") != std::string::npos) {
        transfer.noStore = true;
    }
    if (lowered.find("no-cache") != std::string::npos) {
        transfer.maxAge = 0;
    }
    // Parsing stops at the first character that is no digit, so "max-age=600, public" gives 600. A
    // negative age counts as 0, and one that is no number leaves maxAge as it was.
    const std::size_t at = lowered.find("max-age=");
    if (at != std::string::npos) {
        long long seconds = 0;
        const char* from = lowered.data() + at + 8;
        if (std::from_chars(from, lowered.data() + lowered.size(), seconds).ec == std::errc()) {
            transfer.maxAge = static_cast<std::time_t>(std::max(0ll, seconds));
        }
    }
}

// Each header line of the final answer; those of a redirect are forgotten at the next status
// line.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* closure) {
    auto* transfer = static_cast<Transfer*>(closure);
    const std::string_view line(data, size * count);
    if (line.substr(0, 5) == "HTTP/") {
        transfer->maxAge.reset();
        transfer->expires.reset();
        transfer->date.reset();
        transfer->noStore = false;
        return line.size();
    }
    // The blank line that ends the headers has no colon. It is passed over with its full length
    // returned, since any other count makes libcurl abort the transfer.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return line.size();
    }
    const std::string name = Lowered(Trimmed(line.substr(0, colon)));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (name == "cache-control") {
        ReadCacheControl(*transfer, value);
    } else if (name == "expires") {
        // An Expires that is no date ("0", "-1") means already expired.
        transfer->expires = HttpDate(value).value_or(0);
    } else if (name == "date") {
        transfer->date = HttpDate(value);
    }
    return line.size();
}

// Cache-Control's max-age first, then Expires measured against the server's own clock, else
// the default.
std::time_t ExpiryOf(const Transfer& transfer) {
    const std::time_t now = std::time(nullptr);
    if (transfer.noStore) {
        return 0;
    }
    if (transfer.maxAge) {
        return now + *transfer.maxAge;
    }
    // Only the span between the server's two times is used, so a wrong local clock does no harm:
    // Expires 12:10 with Date 12:00 gives now + 600 seconds. Without a Date the local time cancels
    // out and Expires stands as sent.
    if (transfer.expires) {
        return now + (*transfer.expires - transfer.date.value_or(now));
    }
    return now + kDefaultFreshness;
}

Result<FetchedTile> Outcome(Transfer& transfer, CURLcode code, const std::string& url) {
    const auto failed = [&](const std::string& reason) {
        return Status::Error("tile " + url + ": " + reason);
    };
    // Asked before the code, because TakeBody's refusal reaches here as a mere write error, which
    // would hide the real reason.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return failed(TooManyTileBytes());
    }
    if (code != CURLE_OK) {
        // The buffer starts empty and may stay so; then the code's general description has to do.
        return failed(transfer.error[0] != '\0' ? transfer.error : curl_easy_strerror(code));
    }
    // A 404 or 500 is a completed transfer to libcurl, so the status must be looked at apart from
    // the code. After redirects it is the last answer's.
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        return failed("the server answered " + std::to_string(status));
    }
    // Moves the body out, so a Transfer can be asked for its outcome only once.
    return FetchedTile{std::move(transfer.body), ExpiryOf(transfer)};
}

// Prepares a request without sending anything; null when libcurl gives no handle. libcurl copies
// the address and the agent, so those strings need not outlive the call.
std::unique_ptr<Transfer> Start(const TileKey& key, const std::string& url,
                                const std::string& agent) {
    auto transfer = std::make_unique<Transfer>();
    transfer->key = key;
    transfer->easy.reset(curl_easy_init());
    CURL* easy = transfer->easy.get();
    if (easy == nullptr) {
        return nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kRedirects);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsound in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTileSeconds);
    // Turns away a tile whose announced length is too large before its body is read; TakeBody
    // catches one that came without a length.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{kLargestTileBytes});
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    // Lets Fetch get from a finished curl handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    return transfer;
}

}  // namespace

std::string TileUserAgent() { return std::string("tarvelin/") + kVersion; }

TileFetcher::TileFetcher(TileServer server) : server_(std::move(server)) {
    // Runs once in the process, however many fetchers are made. If it fails, multi_ is null here
    // and in later fetchers, and Fetch reports that for its keys.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = initialised == CURLE_OK ? curl_multi_init() : nullptr;
    if (multi != nullptr) {
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kConnections);
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnections);
    }
    multi_ = multi;
}

TileFetcher::~TileFetcher() {
    if (multi_ != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
}

void TileFetcher::Fetch(const std::vector<TileKey>& keys, const Fetched& fetched,
                        const std::atomic<bool>* stop) {
    auto* multi = static_cast<CURLM*>(multi_);
    const std::string agent = TileUserAgent();
    // The requests wait in this queue, and no more than the connections allow are handed to
    // libcurl at once, so a stop leaves no request queued inside it.
    std::deque<TileKey> waiting(keys.begin(), keys.end());
    std::vector<std::unique_ptr<Transfer>> running;
    const auto fail = [&](const TileKey& key, const std::string& reason) {
        fetched(key, Status::Error("tile " + server_.TileUrl(key) + ": " + reason));
    };
    if (multi == nullptr) {
        for (const TileKey& key : keys) {
            fail(key, "the HTTP client could not be started");
        }
        return;
    }
    while (!waiting.empty() || !running.empty()) {
        if (stop != nullptr && stop->load()) {
            break;
        }
        // With five keys, two are handed over and three wait; a place freed by a finished tile is
        // filled on the next round.
        while (!waiting.empty() && running.size() < static_cast<std::size_t>(kConnections)) {
            // A copy, as the front element is gone after pop_front.
            const TileKey key = waiting.front();
            waiting.pop_front();
            std::unique_ptr<Transfer> transfer = Start(key, server_.TileUrl(key), agent);
            if (transfer == nullptr ||
                curl_multi_add_handle(multi, transfer->easy.get()) != CURLM_OK) {
                fail(key, "the HTTP client could not be started");
                continue;
            }
            running.push_back(std::move(transfer));
        }
        int active = 0;
        const CURLMcode performed = curl_multi_perform(multi, &active);
        if (performed != CURLM_OK) {
            // A client in this state finishes no transfer: every tile still asked for fails.
            const std::string reason =
                std::string("the HTTP client failed: ") + curl_multi_strerror(performed);
            for (const auto& transfer : running) {
                fail(transfer->key, reason);
            }
            for (const TileKey& key : waiting) {
                fail(key, reason);
            }
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // Read before the handle is removed, since removing it invalidates the message.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, message->easy_handle);
            const auto it = std::find_if(running.begin(), running.end(),
                                         [done](const auto& item) { return item.get() == done; });
            // Taken out of the list but kept alive until the callback has had its outcome; the
            // curl handle is cleaned up at the end of this round, already out of the multi handle.
            std::unique_ptr<Transfer> transfer = std::move(*it);
            running.erase(it);
            fetched(transfer->key, Outcome(*transfer, code, server_.TileUrl(transfer->key)));
        }
        // Waits for network activity. With nothing active there is nothing to wait for, and the
        // loop goes straight on to the next keys or ends.
        if (active > 0) {
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }
    // Empty after a normal end. After a stop or a client failure these handles must leave the
    // multi handle before they are cleaned up, as it lives on for the next Fetch. Tiles dropped by
    // a stop get no callback.
    for (const auto& transfer : running) {
        curl_multi_remove_handle(multi, transfer->easy.get());
    }
}

}  // namespace tarvelin::tiles
