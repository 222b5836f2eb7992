/*
 * Holds one engine that draw advances and reseed restarts, so the same seed and the same draws
 * repeat the sequence.
 */
#pragma once

#include "melody/random_source.h"

#include <random>

namespace pomelux {

/// RandomSource over std::mt19937.
class MersenneRandom : public RandomSource {
public:
    explicit MersenneRandom(std::uint32_t seed = std::mt19937::default_seed) : m_engine(seed) {}

    void reseed(std::uint32_t seed) override { m_engine.seed(seed); }
    int draw(int n) override;

private:
    std::mt19937 m_engine;
};

}  // namespace pomelux
