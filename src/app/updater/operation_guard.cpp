#include "app/updater/operation_guard.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pellora::app::updater {

struct OperationGuard::State {
    std::mutex mutex;
    std::optional<std::string> running;   // the command of the operation under way
    std::vector<desktop::Reply> waiting;  // every call it answers, its own first
};

namespace {

desktop::CommandOutcome run_guarded(const std::function<desktop::CommandOutcome()>& operation) {
    try {
        return operation();
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("the updater failed");
    }
}

}  // namespace

OperationGuard::OperationGuard(Start start)
    : start_(std::move(start)), state_(std::make_shared<State>()) {}

void OperationGuard::run(std::string_view command,
                         std::function<desktop::CommandOutcome()> operation, desktop::Reply reply) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->running) {
            if (*state_->running != command) return reply(fail(std::string(updater_busy_text)));
            state_->waiting.push_back(std::move(reply));
            return;
        }
        state_->running = std::string(command);
        state_->waiting.push_back(std::move(reply));
    }
    // Ends the run before anyone hears of it, so an answered page may call again at once.
    const auto finish = [state = state_](const desktop::CommandOutcome& outcome) {
        std::vector<desktop::Reply> answered;
        {
            std::lock_guard lock(state->mutex);
            answered.swap(state->waiting);
            state->running.reset();
        }
        for (const auto& each : answered) each(outcome);
    };
    auto body = [finish, operation = std::move(operation)] { finish(run_guarded(operation)); };
    try {
        if (start_) {
            start_(std::move(body));
        } else {
            std::thread(std::move(body)).detach();
        }
    } catch (const std::exception& e) {
        finish(fail(std::string("cannot start the updater: ") + e.what()));
    }
}

}  // namespace pellora::app::updater
