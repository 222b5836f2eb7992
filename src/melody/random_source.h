#pragma once

#include <cstdint>

namespace pomelux {

/// The program's one pseudo-random generator, as the melody generator uses it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// Starts the sequence afresh from `seed`.
    virtual void reseed(std::uint32_t seed) = 0;
    /// A uniform integer in 0..n−1; 0 when n ≤ 0.
    virtual int draw(int n) = 0;
};

}  // namespace pomelux
