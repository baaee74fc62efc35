// The uniform draws behind Rand: a generator per thread, seeded once from the system's entropy.
//
// The classic code reseeded from the clock before every draw, which repeats the same value for
// every draw within one clock tick; seeding once keeps the draws independent.
#pragma once

namespace vrel {

// A number in [0, 1).
double RandomUnit();

}  // namespace vrel
