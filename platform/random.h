#pragma once

#include <cstdint>

// The game's pseudo-random generator: a fixed starting state, never seeded
// again, so every run draws the same sequence. Values are exact
// single-precision numbers in [0, 1): multiples of 2^-24.
class Random {
public:
    float next();

private:
    std::uint64_t state_ = 0x4d595df4d0f33173ULL; // PCG32 state
};
