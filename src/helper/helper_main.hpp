#pragma once
// The helper role's entry: what the platform gives it, and its run.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "helper/input_devices.hpp"
#include "helper/language_data.hpp"
#include "scan/ocr_engine.hpp"
#include "scan/screen.hpp"

namespace pellora::helper {

struct HelperEnvironment {
    std::unique_ptr<helper::InputHooks> hooks;
    std::unique_ptr<scan::Screen> screen;
    std::unique_ptr<helper::GameCheck> game;
    scan::OcrEngineFactory make_engine;
    LanguageDataAccess language_data;
    std::optional<std::filesystem::path> executable_dir;
};

// The helper role. Returns when the keyboard hook cannot be installed or the
// event loop ends; a lost pipe ends the process from the thread that saw it.
void run_helper(std::span<const std::string> args, HelperEnvironment env);

}  // namespace pellora::helper
