#pragma once

#include "perform/kana_controls.h"

#include <string>
#include <utility>
#include <vector>

namespace pomelux::test {

/// The Score display, preview length and reading-mode box as plain values; keeps every text
/// the display was given.
class FakeKanaControls : public KanaControls {
public:
    void showScore(const std::string& text) override
    {
        display = text;
        shown.push_back(text);
    }
    void selectInScore(int start, int length) override { selection = {start, length}; }
    int previewLength() const override { return preview; }
    void setPreviewLength(int milliseconds) override { preview = milliseconds; }
    bool readingModeTicked() const override { return readingMode; }

    std::string display;
    std::vector<std::string> shown;
    std::pair<int, int> selection{-1, -1};  // start, length
    int preview = kDefaultPreviewLength;
    bool readingMode = true;
};

}  // namespace pomelux::test
