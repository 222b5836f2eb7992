#pragma once

#include <functional>

namespace pomelux {

/// Told now and then how much of a long load is done, from 0 to 1, on the thread that loads. It
/// may throw to abandon the load: the exception leaves the load as it came.
using LoadProgress = std::function<void(double done)>;

}  // namespace pomelux
