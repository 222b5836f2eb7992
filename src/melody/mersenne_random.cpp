/*
 * Draws uniform integers, leaving the engine untouched when the range is empty.
 */
#include "melody/mersenne_random.h"

namespace pomelux {

int MersenneRandom::draw(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(m_engine);
}

}  // namespace pomelux
