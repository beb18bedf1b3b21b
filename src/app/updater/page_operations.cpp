#include "app/updater/page_operations.hpp"

namespace pellora::app::updater {
namespace {

nlohmann::ordered_json describe(const AvailableUpdate& update) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["version"] = update.version;
    out["currentVersion"] = update.current_version;
    out["notes"] = update.notes;
    out["pubDate"] = update.pub_date;
    return out;
}

// As at start-up, a version this installation cannot take is not offered.
Result<> installable(ManifestUpdater& updater, const AvailableUpdate& update) {
    if (auto can = updater.installable(); !can)
        return fail(not_installable_text(update.version, can.error()));
    return {};
}

Result<> check(ManifestUpdater& updater, UpdaterPageState& page) {
    auto checked = updater.check();
    if (!checked) return fail(checked.error());
    page.update.reset();
    page.package.reset();
    if (*checked) {
        if (auto can = installable(updater, **checked); !can) return can;
    }
    page.update = std::move(*checked);
    return {};
}

Result<> download(ManifestUpdater& updater, UpdaterPageState& page) {
    // A fresh check each time, so a stale manifest is never acted on.
    if (auto checked = check(updater, page); !checked) return checked;
    if (!page.update) return fail("no update available");
    auto fetched = updater.download(*page.update);
    if (!fetched) return fail(fetched.error());
    page.package = std::move(*fetched);
    return {};
}

Result<> install(ManifestUpdater& updater, UpdaterPageState& page) {
    if (!page.package || !page.update) return fail("no update downloaded");
    if (auto can = installable(updater, *page.update); !can) return can;
    if (auto installed = updater.install(*page.package); !installed) return installed;
    page.package.reset();
    page.update.reset();
    return {};
}

desktop::CommandOutcome nothing_or_why(const Result<>& done) {
    if (!done) return fail(done.error());
    return desktop::CommandOutcome();
}

}  // namespace

desktop::CommandOutcome page_check(ManifestUpdater& updater, UpdaterPageState& page) {
    if (auto checked = check(updater, page); !checked) return fail(checked.error());
    return page.update ? describe(*page.update) : nlohmann::ordered_json(nullptr);
}

desktop::CommandOutcome page_download(ManifestUpdater& updater, UpdaterPageState& page) {
    return nothing_or_why(download(updater, page));
}

desktop::CommandOutcome page_install(ManifestUpdater& updater, UpdaterPageState& page) {
    return nothing_or_why(install(updater, page));
}

desktop::CommandOutcome page_download_and_install(ManifestUpdater& updater,
                                                  UpdaterPageState& page) {
    auto done = download(updater, page);
    if (done) done = install(updater, page);
    return nothing_or_why(done);
}

desktop::CommandOutcome run_page_operation(PageOperation operation, UpdaterPageState& page,
                                           const UpdaterFactory& make) {
    auto made = make();
    if (!made) return fail(made.error());
    std::lock_guard lock(page.mutex);
    return operation(**made, page);
}

}  // namespace pellora::app::updater
