#include "flea_host/flea_state.hpp"

#include <cstdio>

namespace pellora::flea_host {

HelperLink::~HelperLink() {
    end_of_drops();
}

void HelperLink::note_dropped() {
    if (++dropped_ == 1)
        std::fprintf(stderr, "flea: %s; a message to it was dropped\n",
                     std::string(helper_input_full).c_str());
}

void HelperLink::end_of_drops() {
    if (dropped_ > 1)
        std::fprintf(stderr,
                     "flea: %llu messages to the helper were dropped while it was not "
                     "reading its input\n",
                     static_cast<unsigned long long>(dropped_));
    dropped_ = 0;
}

Result<> HelperLink::write_line(const wire::HostMsg& msg) {
    std::string line = wire::encode_host_msg(msg);
    line.push_back('\n');
    std::lock_guard lock(mutex_);
    if (poisoned_) return fail("helper stdin poisoned");
    // Stays set if the write throws, so later writers never append to a torn line.
    poisoned_ = true;
    const auto written = write_helper_line(*pipe_, line, finish_limit_);
    // Only a torn line spoils what follows; a full pipe took nothing.
    poisoned_ = written.kind() == WriteOutcome::Kind::line_torn;
    if (written.kind() == WriteOutcome::Kind::input_full) {
        note_dropped();
    } else if (written) {
        end_of_drops();
    }
    if (!written) return fail(written.error());
    return {};
}

wire::FleaSettings FleaState::settings() const {
    std::lock_guard lock(settings_mutex_);
    return settings_;
}

void FleaState::set_settings(const wire::FleaSettings& settings) {
    std::lock_guard lock(settings_mutex_);
    settings_ = settings;
}

bool FleaState::has_helper() {
    std::lock_guard lock(slot_mutex_);
    return helper_ != nullptr;
}

void FleaState::drop_helper() {
    std::unique_ptr<HelperLink> dropped;
    std::lock_guard lock(slot_mutex_);
    dropped.swap(helper_);
}

void FleaState::send_to_helper(const wire::HostMsg& msg) {
    std::lock_guard slot(slot_mutex_);
    if (!helper_) return;
    try {
        (void)helper_->write_line(msg);
    } catch (...) {
        // Callers never learn of a failed write.
    }
}

}  // namespace pellora::flea_host
