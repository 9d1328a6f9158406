/*
 * Decides from a view's depth in bits and its iteration limit which of two engines computes it.
 */
#include "deep/engine_switch.hh"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr double shallowest = 24;
constexpr double deepest = 58;
constexpr double depth_and_limit = 60;
constexpr double limit_weight = 3;

}  // namespace

bool needs_perturbation(double centre_magnitude, ScaledDouble step, uint32_t max_iter)
{
    const double depth = std::log2(std::max(centre_magnitude, 1.0)) - std::log2(step.mantissa) - step.exponent;
    if (depth > deepest)
        return true;
    // With max_iter 4096 the weighted term is 3 x 12 = 36, so any depth above 24 switches.
    return depth >= shallowest && depth + limit_weight * std::log2(std::max(max_iter, 1u)) > depth_and_limit;
}

}  // namespace korvane
