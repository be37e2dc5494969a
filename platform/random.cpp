#include "platform/random.h"

float Random::next()
{
    // PCG32 (XSH RR): small, fast and well spread.
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = std::uint32_t(old >> 59u);
    const std::uint32_t bits = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    // The top 24 bits fill a float's mantissa exactly.
    return float(bits >> 8) * (1.0f / 16777216.0f);
}
