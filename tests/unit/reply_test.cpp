#include "desktop/reply.hpp"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace pellora::desktop {
namespace {

struct Delivered {
    std::mutex mutex;
    std::vector<std::string> answers;
    Reply reply() {
        return Reply([this](CommandOutcome outcome) {
            std::lock_guard lock(mutex);
            answers.push_back(outcome ? outcome->dump() : "error: " + outcome.error());
        });
    }
};

TEST(Reply, OnlyTheFirstOfManyAnswersFromManyThreadsIsDelivered) {
    Delivered delivered;
    {
        const Reply reply = delivered.reply();
        std::atomic<bool> go = false;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&go, reply, i] {
                while (!go) std::this_thread::yield();
                reply(nlohmann::ordered_json(i));
            });
        go = true;
        for (auto& t : threads) t.join();
    }
    ASSERT_EQ(delivered.answers.size(), 1u);
    EXPECT_FALSE(delivered.answers[0].starts_with("error")) << delivered.answers[0];
}

TEST(Reply, ACallNobodyAnswersIsSettledWithAnErrorWhenItsLastCopyGoes) {
    Delivered delivered;
    {
        const Reply reply = delivered.reply();
        std::thread([copy = reply] {}).join();
        EXPECT_TRUE(delivered.answers.empty());  // a copy is still held
    }
    EXPECT_EQ(delivered.answers,
              std::vector<std::string>{"error: the command ended without an answer"});
}

}  // namespace
}  // namespace pellora::desktop
