#include "desktop/reply.hpp"

#include <mutex>
#include <string>

namespace pellora::desktop {

class Reply::Pending {
  public:
    explicit Pending(std::function<void(CommandOutcome)> deliver) : deliver_(std::move(deliver)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
        try {
            settle(fail(std::string(unanswered_call_text)));
        } catch (...) {
            // Nothing can be told from a destructor; the page's call stays open.
        }
    }

    void settle(CommandOutcome outcome) {
        std::function<void(CommandOutcome)> deliver;
        {
            std::lock_guard lock(mutex_);
            deliver.swap(deliver_);
        }
        // Outside the lock: delivering may run other calls' replies.
        if (deliver) deliver(std::move(outcome));
    }

  private:
    std::mutex mutex_;
    std::function<void(CommandOutcome)> deliver_;
};

Reply::Reply(std::function<void(CommandOutcome)> deliver)
    : pending_(std::make_shared<Pending>(std::move(deliver))) {}

void Reply::operator()(CommandOutcome outcome) const {
    if (pending_) pending_->settle(std::move(outcome));  // none once moved from
}

}  // namespace pellora::desktop
