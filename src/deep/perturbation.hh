#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "deep/approximation_table.hh"
#include "deep/reference_orbit.hh"
#include "deep/scaled_double.hh"
#include "raster/escape_count.hh"

namespace korvane {

// A pixel's place from the reference's pixel, in pixel steps: re to the right, im upwards.
struct PixelOffset {
    int32_t re = 0;
    int32_t im = 0;
};

// The escape counts of a deep view's pixels, each pixel iterating only its difference dz from
// the reference's orbit Z: z = Z + dz, dz <- (2 Z + dz) dz + dc (a Julia set adds no dc), by
// the x87 evaluator's counting rule: z starts at the pixel's c (its z0 for a Julia set), the
// escape test |z|^2 >= 4 comes before the limit test, and the count is the steps taken from
// there; a pixel still inside after max_iter steps counts inside_count(max_iter). Where |z|
// falls below |dz|, where the orbit ends, and where its value is tiny or 0, the pixel rebases:
// dz <- z at the start of the orbit from 0, so that one reference serves the whole view.
//
// The differences are doubles, eight pixels side by side. Beyond a double's exponent (pixel
// steps below 2^scaled_step_exponent) each pixel's dz is held scaled, w 2^e, and its own steps
// (escapes, tiny values) in doubles with exponents of their own, which have no depth where
// they end. With approximation, the table's runs take pixels over the steps that are linear
// (but for views too shallow for any to be, and below a step of 2^deepest_table_step_exponent).
// Const: threads share one evaluator, and each call keeps its state on its own stack.
class PerturbationEvaluator {
public:
    // For pixels at most max_offset steps from the reference's pixel on each axis; the
    // approximation table's radii count on it.
    PerturbationEvaluator(const DeepReference& reference, ScaledDouble step, uint32_t max_offset, bool approximation);

    // Each pixel's escape, with steps as the x87 evaluator gives them: min(count, max_iter),
    // the steps the table skipped among them (added to *skipped). max_iter is at most the
    // reference's. The stop is tested at least every steps_between_stop_tests steps of any
    // orbit; false when stopped, the results then not to be used.
    bool escapes(std::span<const PixelOffset> pixels, std::span<Escape> results, uint32_t max_iter,
                 const std::atomic<bool>* stop = nullptr, uint64_t* skipped = nullptr) const;

    bool scaled() const { return m_scaled; }
    size_t memory_bytes() const;

private:
    const DeepReference& m_reference;
    ScaledDouble m_step;
    bool m_scaled;
    std::vector<ApproximationTable> m_tables;  // the first orbit's; for a Julia set the rebase orbit's too
};

}  // namespace korvane
