#pragma once
// The answer to one page call. A command that takes long keeps its reply and
// answers later from any thread, so the event loop never waits for it. The
// first answer counts; a reply dropped unanswered answers with an error, so no
// page is left waiting for a promise that never settles.
#include <functional>
#include <memory>

#include "desktop/command.hpp"

namespace pellora::desktop {

class Reply {
  public:
    // `deliver` takes the answer from whichever thread gives it.
    explicit Reply(std::function<void(CommandOutcome)> deliver);

    void operator()(CommandOutcome outcome) const;

  private:
    class Pending;
    std::shared_ptr<Pending> pending_;
};

// What a page hears when a command ends without answering.
inline constexpr std::string_view unanswered_call_text = "the command ended without an answer";

}  // namespace pellora::desktop
