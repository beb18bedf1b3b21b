#include "ext/tesseract_engine.hpp"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#if defined(_OPENMP)
#include <omp.h>
#endif

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/path_text.hpp"

namespace pellora::ext {
namespace {

bool open_no_file(const char*, std::vector<char>*) {
    return false;
}

struct PixDestroyer {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDestroyer>;

class TesseractEngine final : public scan::OcrEngine {
  public:
    explicit TesseractEngine(OcrThreads threads) : threads_(threads) {}
    ~TesseractEngine() override { api_.End(); }

    Result<> init(const std::filesystem::path& dir, std::span<const std::uint8_t> data) {
        limit_threads();
        const auto failed = [&] {
            return fail("cannot load the language data from " + path_text_lossy(dir));
        };
        if (data.size() > std::size_t(std::numeric_limits<int>::max())) return failed();
        try {
            // From the checked bytes only; any file the engine would open instead
            // (when the bytes are not a language file) is refused.
            if (api_.Init(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                          "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr, nullptr, false,
                          &open_no_file) != 0)
                return failed();
        } catch (const std::exception&) {
            return failed();  // a malformed file can ask for absurd allocations
        }
        return {};
    }

    void set_variable(std::string_view name, std::string_view value) override {
        api_.SetVariable(std::string(name).c_str(), std::string(value).c_str());
    }

    std::optional<scan::Recognition> recognize(std::span<const std::uint8_t> bmp_file) override {
        limit_threads();
        PixPtr pix(pixReadMem(bmp_file.data(), bmp_file.size()));
        if (!pix) return std::nullopt;
        api_.SetImage(pix.get());
        pix.reset();  // the engine keeps its own copy
        const std::unique_ptr<char[]> text(api_.GetUTF8Text());
        if (!text) {
            api_.Clear();
            return std::nullopt;
        }
        scan::Recognition result{std::string(text.get()), api_.MeanTextConf()};
        api_.Clear();
        return result;
    }

  private:
    // Set on the thread that runs the engine. Tesseract asks for a thread count in
    // its parallel regions, which overrides omp_set_num_threads; no active levels
    // make every region run on the calling thread alone. A build without OpenMP
    // (the Windows one) runs single-threaded anyway.
    void limit_threads() const {
        if (threads_ != OcrThreads::one) return;
#if defined(_OPENMP)
        omp_set_num_threads(1);
        omp_set_max_active_levels(0);
#endif
    }

    OcrThreads threads_;
    tesseract::TessBaseAPI api_;
};

}  // namespace

scan::OcrEngineFactory make_tesseract_factory(OcrThreads threads) {
    return
        [threads](const std::filesystem::path& dir,
                  std::span<const std::uint8_t> data) -> Result<std::unique_ptr<scan::OcrEngine>> {
            auto engine = std::make_unique<TesseractEngine>(threads);
            if (auto ready = engine->init(dir, data); !ready) return fail(std::move(ready).error());
            return std::unique_ptr<scan::OcrEngine>(std::move(engine));
        };
}

}  // namespace pellora::ext
