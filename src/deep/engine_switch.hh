#pragma once

#include <cstdint>

#include "deep/scaled_double.hh"

namespace korvane {

// Whether a free view is worked out by perturbation rather than the x87 evaluator: where
// direct iteration in 80 bits begins to give counts that direct iteration at high precision
// does not. Its depth is log2(max(|centre|, 1) / step), the bits below the centre's size that
// tell pixels apart; the rounding of 80 bits grows with the steps an orbit takes, so a higher
// limit switches sooner: perturbation from depth 24 where depth + 3 log2(max_iter) exceeds
// 60, and beyond depth 58 always, where 80-bit coordinates no longer tell pixels apart well.
// docs/deep.md has the measurements.
bool needs_perturbation(double centre_magnitude, ScaledDouble step, uint32_t max_iter);

}  // namespace korvane
