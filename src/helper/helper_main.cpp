#include "helper/helper_main.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "helper/chord_machine.hpp"
#include "helper/hotkey_threads.hpp"
#include "helper/hover.hpp"
#include "helper/line_io.hpp"
#include "helper/scan_worker.hpp"
#include "helper/settings_words.hpp"
#include "wire/command_line.hpp"

namespace pellora::helper {
namespace {

// Threads run until the process ends; nobody joins them.
template <class F>
void start_thread(F&& body) {
    try {
        std::thread(std::forward<F>(body)).detach();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "hotkey: cannot start a helper thread: %s\n", e.what());
        std::_Exit(1);
    }
}

void apply_host_msg(const wire::HostMsg& msg, SettingsWords& words, JobQueue& jobs) {
    if (const auto* config = std::get_if<wire::HostConfig>(&msg)) {
        words.apply(config->settings);
    } else if (std::holds_alternative<wire::HostScan>(msg)) {
        jobs.post(ScanRequest{.source = wire::ScanSource::hotkey, .page_asked = true});
    } else {
        const auto& tessdata = std::get<wire::HostTessdata>(msg);
        jobs.post(SetTessdata{std::filesystem::path(tessdata.dir), tessdata.checked});
    }
}

}  // namespace

void run_helper(std::span<const std::string> args, HelperEnvironment environment) {
    // Threads keep using these after this function returns, until the process ends.
    static HelperEnvironment env = std::move(environment);
    const bool debug = wire::has_switch(args, wire::flea_debug_switch);

    static SettingsWords words;
    static helper::MouseRecord mouse;
    static JobQueue jobs;

    auto [lines, line_rx] = make_channel<std::string>();
    start_thread([rx = std::move(line_rx)]() mutable { run_writer(std::move(rx)); });

    auto [chords, chord_rx] = make_channel<wire::ChordEvent>();
    start_thread([rx = std::move(chord_rx), lines]() mutable {
        run_chord_thread(std::move(rx), std::move(lines));
    });

    auto [actions, action_rx] = make_channel<HotkeyAction>();
    start_thread([rx = std::move(action_rx), lines]() mutable {
        run_action_thread(std::move(rx), jobs, std::move(lines));
    });

    start_thread([]() {
        run_stdin_reader([&](const std::string& line) {
            if (auto msg = wire::decode_host_msg(line)) apply_host_msg(*msg, words, jobs);
        });
    });

    // The hover thread and the scan worker both ask; one display connection serves them.
    static std::mutex game_mutex;
    helper::GameCheck* game = env.game.get();
    const std::function<bool()> game_in_front = [game] {
        const std::lock_guard lock(game_mutex);
        return game && game->game_in_front();
    };

    helper::ScanWorkerDeps scan_deps{env.screen.get(), std::move(env.make_engine),
                                     debug ? env.executable_dir : std::nullopt,
                                     std::move(env.language_data), game_in_front};
    start_thread([lines, deps = std::move(scan_deps)]() mutable {
        helper::run_scan_worker(jobs, std::move(lines), std::move(deps));
    });

    start_thread([lines, game_in_front]() {
        helper::run_hover_thread(mouse, words.hover_delay_ms, game_in_front, jobs, lines);
    });

    static ChordMachine keyboard(words.scan_vk, std::move(chords), std::move(actions));
    if (const auto installed =
            env.hooks->install_mouse([](Point p) { mouse.on_move(words.hover_enabled, p); });
        !installed) {
        std::fprintf(stderr, "flea: %s\n", installed.error().c_str());
    }
    if (const auto installed = env.hooks->install_keyboard(
            [](std::uint32_t vk, bool down) { keyboard.on_key(vk, down); });
        !installed) {
        std::fprintf(stderr, "hotkey: %s\n", installed.error().c_str());
        return;
    }
    env.hooks->run();
}

}  // namespace pellora::helper
