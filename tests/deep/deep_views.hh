#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deep/perturbation.hh"
#include "deep_oracle.hh"

namespace korvane {

// A point of tests/data/deep_points.txt: the nucleus of a small copy of the set, its size and
// period.
struct DeepPointEntry {
    DeepPoint centre;
    ScaledDouble size;
    uint32_t period = 0;
};
const DeepPointEntry& deep_point(std::string_view name);

// A point given as text, at the precision a view of this step needs.
DeepPoint deep_point_of(std::string_view text, ScaledDouble step);
// point + multiple x (re + i im), at the point's precision.
DeepPoint moved(const DeepPoint& point, ScaledDouble multiple, double re, double im);

// A view of width x height pixels around its centre, span wide.
DeepView deep_view(const DeepPoint& centre, ScaledDouble span, uint32_t width, uint32_t max_iter);

// Pixels drawn at random from a width x height view, with the oracle's escapes.
struct OracleSample {
    std::vector<PixelOffset> offsets;
    std::vector<Escape> truth;
};
OracleSample oracle_sample(const DeepView& view, uint32_t width, uint32_t height, size_t count, uint32_t seed);

// The sampled pixels whose count differs from the oracle's, and those of them that have no
// 4-neighbour of another count in the evaluator's picture: a difference inside a block of
// one count, which a border cannot explain.
struct Agreement {
    size_t differing = 0;
    size_t inside_blocks = 0;
    std::string first;  // the first that differs, for the message
};
Agreement agreement(const OracleSample& sample, const PerturbationEvaluator& evaluator, uint32_t max_iter);

}  // namespace korvane
