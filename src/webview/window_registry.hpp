#pragma once
// The shell's windows by label, for every backend: which exist, which the
// configuration made (the loop ends when the last of those is gone), and the
// checks a new window passes.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "desktop/window.hpp"

namespace pellora::webview {

inline Failure no_window(std::string_view label) {
    return fail("no window labelled \"" + std::string(label) + "\"");
}

template <class Window>
class WindowRegistry {
  public:
    // Why `options` cannot make a new window, if it cannot.
    Result<> admits(const desktop::WindowOptions& options) const {
        if (options.label.empty()) return fail("a window needs a label");
        if (options.url.empty()) return fail("a window needs a page address");
        if (windows_.contains(options.label))
            return fail("a window labelled \"" + options.label + "\" exists already");
        return {};
    }
    void add(const std::string& label, std::unique_ptr<Window> window) {
        windows_.emplace(label, std::move(window));
    }
    // A window of the configuration: the loop lives as long as one of them.
    void configure(const std::string& label) { configured_.insert(label); }
    bool is_configured(std::string_view label) const { return configured_.contains(label); }

    Window* find(std::string_view label) const {
        const auto it = windows_.find(label);
        return it == windows_.end() ? nullptr : it->second.get();
    }
    // Runs `operation` on the window `label`, or says there is none.
    template <class Operation>
    Result<> with(std::string_view label, Operation operation) const {
        if (auto* window = find(label)) return operation(*window);
        return no_window(label);
    }
    template <class Visit>
    void for_each(Visit visit) const {
        for (const auto& [label, window] : windows_) visit(label, *window);
    }

    // Drops the window; true when it was the last configured one left. By value:
    // the label may be the window's own, which goes with it.
    bool remove(const std::string label) {
        if (const auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
        return configured_.contains(label) && none_configured_left();
    }
    bool none_configured_left() const {
        return !configured_.empty() && std::ranges::none_of(configured_, [&](const auto& label) {
            return windows_.contains(label);
        });
    }
    void clear() { windows_.clear(); }

  private:
    std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
    std::set<std::string, std::less<>> configured_;
};

}  // namespace pellora::webview
