#pragma once
// The text-recognition engine as the scan worker sees it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pellora::scan {

struct Recognition {
    std::string text;
    int confidence = 0;  // the engine's mean confidence, not yet clamped
};

class OcrEngine {
  public:
    virtual ~OcrEngine() = default;
    virtual void set_variable(std::string_view name, std::string_view value) = 0;
    // Reads a BMP file image; empty when the image does not decode or no text comes back.
    virtual std::optional<Recognition> recognize(std::span<const std::uint8_t> bmp_file) = 0;
};

// Creates and initialises an engine from the bytes of eng.traineddata, read from
// `dir`. The engine opens no file of its own; `dir` only names them in errors.
using OcrEngineFactory = std::function<Result<std::unique_ptr<OcrEngine>>(
    const std::filesystem::path& dir, std::span<const std::uint8_t> language_data)>;

}  // namespace pellora::scan
