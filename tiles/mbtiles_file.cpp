/*
 * Reads map tiles out of an SQLite file and hands them on as decoded images. Open makes the
 * connection and has Prepare restrict it, check the tables and compile the one tile query, which
 * Get then runs again for each key. Get shares that statement and connection between calls, so
 * each lookup must reset the statement before the next one binds to it. A tile that is absent or
 * cannot be decoded is reported through the callback for its key, and the rest go on.
 */
#include "tiles/mbtiles_file.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace tarvelin::tiles {

namespace {

// A credit from the file is shown as text in the map's corner: one line, and short.
constexpr std::size_t kLongestCredit = 200;

// SQLite's file: URI of a path, every byte but the plain ones escaped.
std::string FileUri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The bytes must be unsigned: a negative char would be undefined for isalnum and would index
    // outside kHex. A space, 0x20, becomes "%20", and a "?" in a name becomes "%3F" and so does
    // not start the query part.
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    // With immutable=1 SQLite takes no locks and looks for no changes, so the file must not be
    // altered while it is open.
    return uri + "?mode=ro&immutable=1";
}

// Control characters become spaces, so "a\nb" gives "a b". The text must not be null; Prepare
// skips null columns before calling this.
std::string Credit(const unsigned char* text) {
    std::string credit;
    for (const unsigned char* c = text; *c != 0 && credit.size() < kLongestCredit; ++c) {
        credit += *c < ' ' || *c == 0x7f ? ' ' : static_cast<char>(*c);
    }
    return credit;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Null when SQLite cannot prepare it (its message then says why).
Statement Prepared(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

}  // namespace

Result<std::unique_ptr<MbtilesFile>> MbtilesFile::Open(
    const std::filesystem::path& path, const std::optional<std::string>& attribution) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<MbtilesFile> file(new MbtilesFile);
    file->name_ = path.string();
    const int opened = sqlite3_open_v2(FileUri(path).c_str(), &file->db_,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // SQLite usually gives a handle even when opening fails. It supplies the message here, and the
    // destructor closes it as the function returns.
    if (opened != SQLITE_OK) {
        return Status::Error("Cannot open the tile file \"" + file->name_ +
                             "\": " + (file->db_ ? sqlite3_errmsg(file->db_) : "out of memory"));
    }
    if (Status prepared = file->Prepare(attribution); !prepared) {
        return Status::Error("Cannot read the tile file \"" + file->name_ +
                             "\": " + prepared.Message());
    }
    return file;
}

MbtilesFile::~MbtilesFile() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements. Both calls accept null, as after a failed open.
    sqlite3_finalize(tile_);
    sqlite3_close(db_);
}

Status MbtilesFile::Prepare(const std::optional<std::string>& attribution) {
    // These limits are set before the first statement is compiled, because that is when SQLite
    // reads the file's schema.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A longer value makes the step fail with an error instead of being loaded whole.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kLargestTileBytes) + 1);
    const auto failed = [this] { return Status::Error(sqlite3_errmsg(db_)); };
    // Opening does not yet read the file, so one that is not SQLite is first noticed here, as is a
    // missing table or column.
    if (sqlite3_prepare_v2(db_,
                           "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? "
                           "AND tile_row = ?",
                           -1, &tile_, nullptr) != SQLITE_OK) {
        return Status::Error(std::string("not an MBTiles file (") + sqlite3_errmsg(db_) + ")");
    }
    // The metadata table is optional to us: a file without it still has its tiles.
    if (const Statement metadata = Prepared(db_, "SELECT name, value FROM metadata")) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(metadata.get())) == SQLITE_ROW) {
            const auto* name = sqlite3_column_text(metadata.get(), 0);
            const auto* value = sqlite3_column_text(metadata.get(), 1);
            if (name == nullptr || value == nullptr) {
                continue;
            }
            const std::string key(reinterpret_cast<const char*>(name));
            const std::string text(reinterpret_cast<const char*>(value));
            if (key == "format" && text != "png" && text != "jpg" && text != "jpeg") {
                return Status::Error("its tiles are \"" + Credit(value) +
                                     "\"; only raster tiles (png, jpg) are drawn");
            }
            if (key == "attribution") {
                attribution_ = Credit(value);
            }
        }
        // The loop also ends on a read error, which only the last step's result tells apart from
        // the end of the rows.
        if (step != SQLITE_DONE) {
            return failed();
        }
    }
    // The caller's credit is applied after the rows are read, so it wins over the file's own.
    if (attribution) {
        attribution_ = *attribution;
    }
    const Statement deepest = Prepared(db_, "SELECT max(zoom_level) FROM tiles");
    if (deepest == nullptr || sqlite3_step(deepest.get()) != SQLITE_ROW) {
        return failed();
    }
    // max() over an empty table still returns one row, holding NULL, so the type and not the row
    // count shows that there are no tiles.
    if (sqlite3_column_type(deepest.get(), 0) != SQLITE_INTEGER) {
        return Status::Error("it holds no tiles");
    }
    deepest_ = std::clamp(sqlite3_column_int(deepest.get(), 0), 0, kDeepestZoom);
    return {};
}

void MbtilesFile::Get(const std::vector<TileKey>& keys, const Got& got,
                      const std::atomic<bool>* stop) {
    for (const TileKey& key : keys) {
        // Asked before each tile; the keys that remain after a stop get no callback.
        if (stop != nullptr && stop->load()) {
            return;
        }
        // Flips the row within the 2^z rows of the zoom: at zoom 3, y = 2 from the north is row 8
        // - 1 - 2 = 5 from the south.
        const std::uint32_t row = (1u << key.z) - 1 - key.y;
        sqlite3_bind_int(tile_, 1, key.z);
        sqlite3_bind_int64(tile_, 2, key.x);
        sqlite3_bind_int64(tile_, 3, row);
        const int step = sqlite3_step(tile_);
        const auto where = [&] {
            return "tile " + std::to_string(key.z) + "/" + std::to_string(key.x) + "/" +
                   std::to_string(key.y) + " of \"" + name_ + "\": ";
        };
        if (step == SQLITE_ROW) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(tile_, 0));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(tile_, 0));
            // SQLite owns the blob's memory until the statement is reset, so decoding comes before
            // the reset. An empty blob has a null pointer, replaced here by an empty text.
            Result<TileImage> image = DecodeTile(std::string_view(data ? data : "", size));
            sqlite3_reset(tile_);
            got(key, image ? std::move(image)
                           : Result<TileImage>(Status::Error(where() + image.Failure().Message())));
        } else {
            // The message is copied before the reset, a further SQLite call that may touch the
            // connection's error text.
            const std::string reason =
                step == SQLITE_DONE ? "not in the file" : sqlite3_errmsg(db_);
            sqlite3_reset(tile_);
            got(key, Status::Error(where() + reason));
        }
    }
}

}  // namespace tarvelin::tiles
