#pragma once

#include <string>

namespace pomelux {

/// The kana keyboard's controls besides its buttons: the Score display, the preview length bar
/// and the reading-mode box.
class KanaControls {
public:
    static constexpr int kDefaultPreviewLength = 100;

    virtual ~KanaControls() = default;

    /// Sets the Score display's text.
    virtual void showScore(const std::string& text) = 0;
    /// Gives the display the focus and highlights `length` characters from `start` (none: a caret).
    virtual void selectInScore(int start, int length) = 0;

    /// The preview length bar, in milliseconds, read when the preview is already sounding.
    virtual int previewLength() const = 0;
    virtual void setPreviewLength(int milliseconds) = 0;

    /// "読み上げモードを使う".
    virtual bool readingModeTicked() const = 0;
};

}  // namespace pomelux
