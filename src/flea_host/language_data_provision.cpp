#include "flea_host/language_data_provision.hpp"

#include <memory>
#include <mutex>
#include <system_error>

#include "flea_host/flea_events.hpp"
#include "flea_host/flea_host.hpp"
#include "wire/protocol.hpp"

namespace pellora::flea_host {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

ProvisionResult failure(std::string message) {
    return {fail(std::move(message)), false, {}, std::nullopt};
}

ProvisionResult found(const std::filesystem::path& dir, std::uint64_t size, std::string sha256) {
    return {dir, false, {size, std::move(sha256)}, std::nullopt};
}

// The user's own directory: taken as it is, when its file can be read by the rules.
std::optional<ProvisionResult> from_override(const ProvisionEnv& env, std::string& refused) {
    const auto prefix = env.getenv("TESSDATA_PREFIX");
    if (!prefix || prefix->empty()) return std::nullopt;
    const std::filesystem::path dir(*prefix);
    const auto file = dir / wire::language_data_file_name;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
    const auto bytes = env.read_file(file, wire::language_data_max_size);
    if (!bytes) {
        refused = path_text_lossy(file) + ": " + bytes.error();
        return std::nullopt;
    }
    return found(dir, bytes->size(), env.sha256_hex(bytes_of(*bytes)));
}

ProvisionResult download(const ProvisionEnv& env, const LanguageDataSource& source,
                         const std::filesystem::path& dir, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return failure("cannot create " + dir.string() + ": " + ec.message());

    const auto wanted = [](const HttpHead& head) {
        if (head.status < 200 || head.status > 299) return false;
        return !(head.content_length && *head.content_length > wire::language_data_max_size);
    };
    const HttpLimits limits{source.expected_size, http_connect_timeout,
                            language_data_download_timeout};
    HttpOutcome response = env.http.get(source.url, limits, wanted);
    if (!response.head) {
        return failure("GET " + source.url + ": " + response.error.value_or("no response"));
    }
    const HttpHead& head = *response.head;
    if (head.status < 200 || head.status > 299) {
        return failure("GET " + source.url + " -> HTTP " + status_text(head));
    }
    if (head.content_length && *head.content_length > wire::language_data_max_size) {
        return failure("refusing a " + std::to_string(*head.content_length) +
                       "-byte language file");
    }
    if (response.error) return failure("reading " + source.url + ": " + *response.error);
    if (response.declined) return failure("reading " + source.url + ": transfer stopped");

    const std::string& body = response.body;
    if (body.size() != source.expected_size) {
        return failure("expected " + std::to_string(source.expected_size) + " bytes, got " +
                       std::to_string(body.size()));
    }
    const std::string digest = env.sha256_hex(bytes_of(body));
    if (digest != source.expected_sha256) return failure("checksum mismatch: got " + digest);

    if (const auto failed = env.write_file(file, body, {std::string(language_data_part_name)})) {
        if (failed->stage == DurableWriteFailure::Stage::rename) {
            return failure("renaming into " + file.string() + ": " + failed->error);
        }
        return failure("writing " + failed->temporary.string() + ": " + failed->error);
    }
    return found(dir, body.size(), digest);
}

// One process-wide lock: two runs never share the temporary file.
std::mutex& run_mutex() {
    static std::mutex mutex;
    return mutex;
}

ProvisionResult provision_managed(const ProvisionEnv& env, const LanguageDataSource& source) {
    const auto config = env.config_dir();
    if (!config) return {fail("no configuration directory"), true, {}, std::nullopt};
    const auto dir = *config / "tessdata";
    const auto file = dir / wire::language_data_file_name;

    std::lock_guard lock(run_mutex());
    // Anything but a plain file with the right bytes is replaced, a link included.
    if (const auto bytes = env.read_file(file, source.expected_size)) {
        if (env.sha256_hex(bytes_of(*bytes)) == source.expected_sha256)
            return found(dir, bytes->size(), source.expected_sha256);
    }
    return download(env, source, dir, file);
}

}  // namespace

ProvisionResult provision_language_data(const ProvisionEnv& env, const LanguageDataSource& source) {
    std::string refused;
    if (auto given = from_override(env, refused)) return std::move(*given);
    auto result = provision_managed(env, source);
    if (!refused.empty()) result.override_refused = std::move(refused);
    return result;
}

void report_language_data(FleaHost& host, const ProvisionResult& result, std::ostream& err) {
    if (result.override_refused) {
        err << "flea: TESSDATA_PREFIX is passed over: " << *result.override_refused << '\n';
        err.flush();
    }
    if (result.dir) {
        host.state().send_to_helper(
            wire::HostTessdata{path_text_lossy(*result.dir), result.checked});
        return;
    }
    if (!result.no_config_dir) {
        err << "flea: could not fetch language data: " << result.dir.error() << '\n';
        err.flush();
    }
    emit_flea_error(host.events(), FleaErrorKind::ocr_unavailable, message_download_failed);
}

}  // namespace pellora::flea_host
