/*
 * Turns the steps of a commit into one string of NUL-ended fields and back. Both directions
 * compute the same keyed check, so a record decodes only with the key and the exact folder text it
 * was encoded with. Decoding looks at the format line first, then at the check over the raw bytes,
 * and splits out names only once that check has passed. Each refusal is a failed Status whose
 * message is a bare reason, for the caller to put after its own words.
 */
#include "io/commit_record.h"

#include <nettle/hmac.h>
#include <nettle/memops.h>

#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

constexpr std::string_view kRecordStart = "tarvelin-commit 2";
// The first line of the records of earlier versions, which carried no check.
constexpr std::string_view kOlderStart = "tarvelin-commit 1";
constexpr std::string_view kRecordEnd = "end";
constexpr std::size_t kCheckSize = SHA256_DIGEST_SIZE;

std::string Check(std::string_view body, std::string_view folder, std::string_view key) {
    struct hmac_sha256_ctx context {};
    hmac_sha256_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    // The folder ends at its NUL, so no other folder's path and body give the same bytes.
    const std::string bound = std::string(folder) + '\0';
    hmac_sha256_update(&context, bound.size(), reinterpret_cast<const std::uint8_t*>(bound.data()));
    hmac_sha256_update(&context, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()));
    std::string check(kCheckSize, '\0');
    hmac_sha256_digest(&context, kCheckSize, reinterpret_cast<std::uint8_t*>(check.data()));
    return check;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Status NotOurs(std::string reason) { return Status::Error(std::move(reason)); }

}  // namespace

// NUL ends every field because no file name can hold one. Removing a.prj gives the version, an
// empty field, a.prj and the end mark, each with its NUL, then the 32 raw bytes of the check.
std::string EncodeCommitRecord(const std::vector<CommitStep>& steps, std::string_view folder,
                               std::string_view key) {
    std::string record(kRecordStart);
    record += '\0';
    for (const CommitStep& step : steps) {
        record += step.temporary + '\0' + step.target + '\0';
    }
    record += kRecordEnd;
    record += '\0';
    return record + Check(record, folder, key);
}

Result<std::vector<CommitStep>> DecodeCommitRecord(std::string_view record, std::string_view folder,
                                                   std::string_view key) {
    if (record.starts_with(std::string(kOlderStart) + '\0')) {
        return NotOurs("it is in the format of an older version, which carries no check");
    }
    // The length test keeps the subtraction below from wrapping round on a short record.
    if (!record.starts_with(std::string(kRecordStart) + '\0') || record.size() < kCheckSize) {
        return NotOurs("it is no commit record of this version");
    }
    // The check is raw bytes that may hold NULs, so it is found by its fixed length from the end,
    // not by searching.
    const std::string_view body = record.substr(0, record.size() - kCheckSize);
    const std::string expected = Check(body, folder, key);
    // The comparison takes the same time wherever the bytes differ, so timing tells nothing about
    // the expected check.
    if (!nettle_memeql_sec(expected.data(), record.data() + body.size(), kCheckSize)) {
        return NotOurs(
            "its check fails: it was not written here by this user's run of the program on this "
            "machine");
    }
    std::vector<std::string_view> fields;
    for (std::string_view rest = body; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) {
            return NotOurs("it is cut short");
        }
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    // A target may itself be called "end", so the mark alone proves nothing. A whole record has
    // the version, two fields for each step and the mark, an even count: a version, an empty field
    // and a target "end" make three and are refused.
    if (fields.size() < 2 || fields.back() != kRecordEnd || fields.size() % 2 != 0) {
        return NotOurs("it is cut short");
    }
    std::vector<CommitStep> steps;
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
        const std::string_view temporary = fields[i];
        const std::string_view target = fields[i + 1];
        // An empty temporary passes, as it stands for a removal; an empty target never does.
        if (!IsPlainName(target) || (!temporary.empty() && !IsPlainName(temporary))) {
            return NotOurs("it names a file outside its own folder");
        }
        if (!temporary.empty() && TemporaryOwner(temporary) == 0) {
            return NotOurs("\"" + std::string(temporary) + "\" is not a temporary of the program");
        }
        steps.push_back({std::string(temporary), std::string(target)});
    }
    return steps;
}

}  // namespace tarvelin
