#pragma once

#include <optional>

#include "deep/mpfr_number.hh"
#include "deep/perturbation.hh"
#include "deep/scaled_double.hh"
#include "raster/escape_count.hh"

namespace korvane {

// A deep view as the tests describe it: the pixels lie at centre + offset x step.
struct DeepView {
    DeepPoint centre;
    ScaledDouble step;
    std::optional<DeepPoint> julia;
    uint32_t max_iter = 0;
};

// The truth at depth: the pixel iterated directly in MPFR at ceil(log2(|centre| / step)) +
// 64 bits (at least 64), by the x87 evaluator's counting rule: z from the pixel (c fixed
// for a Julia set), the escape test before the limit test.
mpfr_prec_t oracle_precision(const DeepView& view);
Escape oracle_escape(const DeepView& view, PixelOffset offset);

}  // namespace korvane
