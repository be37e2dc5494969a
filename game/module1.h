#pragma once

#include <cstdint>

// The game state shared by the windows: all of it starts at 0 and outlives
// every window.
struct Module1 {
    int secondsLeft = 0;
    int points = 0;
    int targetsLeft = 0;
    std::int16_t level = 0;
    std::int16_t playArmed = 0;
    int countdownValue = 0;
    int countdownTicks = 0;
    float lastBurrow = 0.0f;
};
