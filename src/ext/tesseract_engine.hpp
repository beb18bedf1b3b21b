#pragma once
// The OCR engine on Tesseract's base API, with images passed in through Leptonica.
#include "scan/ocr_engine.hpp"

namespace pellora::ext {

enum class OcrThreads {
    one,      // OpenMP limited to one thread on the calling thread: far faster on few cores
    library,  // whatever OpenMP would use by default
};

// Builds engines from the bytes of eng.traineddata ("eng", default engine mode).
// Engines must be created and used on one thread; `threads` applies to that thread.
scan::OcrEngineFactory make_tesseract_factory(OcrThreads threads = OcrThreads::one);

}  // namespace pellora::ext
