#include "desktop/reply.hpp"

#include <mutex>
#include <string>

namespace pellora::desktop {

class Reply::Pending {
  public:
    explicit Pending(std::function<void(CommandOutcome)> deliver) : deliver_(std::move(deliver)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { settle(fail(std::string(unanswered_call_text))); }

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
    pending_->settle(std::move(outcome));
}

}  // namespace pellora::desktop
