#pragma once
// A Shell without windows that records what the code under test asks of it.
#include <mutex>
#include <string>
#include <vector>

#include "desktop/shell.hpp"

namespace pellora::test {

class RecordingShell : public desktop::Shell {
  public:
    struct Emitted {
        std::string target;  // empty: every page
        std::string event;
        std::string payload;
    };

    Result<> create_window(const desktop::WindowOptions&) override { return fail("no windows"); }
    bool has_window(std::string_view) override { return false; }
    Result<> destroy_window(std::string_view) override { return {}; }
    std::optional<desktop::Size> inner_size_physical(std::string_view) override {
        return std::nullopt;
    }
    Result<desktop::Size> set_inner_size_logical(std::string_view, desktop::Size) override {
        return fail("none");
    }
    Result<> move_physical(std::string_view, Point) override { return fail("none"); }
    Result<> show_without_focus(std::string_view) override { return fail("none"); }
    Result<> hide(std::string_view) override { return fail("none"); }
    Result<> set_always_on_top(std::string_view, bool) override { return fail("none"); }
    Result<> set_click_through(std::string_view, bool) override { return fail("none"); }
    std::optional<Rect> monitor_containing(Point) override { return std::nullopt; }
    std::optional<Rect> primary_monitor() override { return std::nullopt; }
    Result<> evaluate_script(std::string_view, std::string_view) override { return {}; }

    Result<> emit_all(std::string_view event, const std::string& payload) override {
        std::lock_guard lock(mutex_);
        emitted_.push_back({"", std::string(event), payload});
        return {};
    }
    Result<> emit_to(std::string_view label, std::string_view event,
                     const std::string& payload) override {
        std::lock_guard lock(mutex_);
        emitted_.push_back({std::string(label), std::string(event), payload});
        return {};
    }
    void run_on_loop(std::function<void()> task) override { task(); }
    bool on_loop_thread() const override { return true; }
    void exit() override {
        std::lock_guard lock(mutex_);
        ++exit_calls_;
    }

    std::vector<Emitted> emitted() {
        std::lock_guard lock(mutex_);
        return emitted_;
    }
    int exit_calls() {
        std::lock_guard lock(mutex_);
        return exit_calls_;
    }

  private:
    std::mutex mutex_;
    std::vector<Emitted> emitted_;
    int exit_calls_ = 0;
};

}  // namespace pellora::test
