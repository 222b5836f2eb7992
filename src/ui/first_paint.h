#pragma once

#include <functional>

class QWidget;

namespace pomelux {

/// Runs `then` once, from the event loop, after `window` (shown) has been exposed and painted
/// for the first time: what can wait does not hold up the first picture.
void afterFirstPaint(QWidget& window, std::function<void()> then);

}  // namespace pomelux
