#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "deep/mpfr_number.hh"
#include "deep/scaled_double.hh"

namespace korvane {

// A decimal number has at most this many significant digits (the digits from its first that
// is not 0), so that a mistyped argument cannot ask for a number of megabytes.
inline constexpr size_t most_significant_digits = 20000;

// Each reads a decimal number as typed in a command: an optional sign, digits with an
// optional point, an optional exponent (e or E, its sign and digits). An empty string, or
// the one line that says what is wrong with the text (the caller puts the flag before it).
//
// RE,IM, each part held at the precision its digits need and at least at_least bits: a view
// reads its centre again at its own precision (view_precision) once it knows its pixel step,
// so that a centre typed as 0.1 is 0.1 to the last bit the view looks at.
std::string read_deep_point(std::string_view text, DeepPoint& point, mpfr_prec_t at_least = 64);
// A number above 0 with any exponent, rounded to a double's 53 bits: a span.
std::string read_deep_span(std::string_view text, ScaledDouble& span);

// The bits that tell a view's pixels apart, with 64 to spare: log2(max(|centre|, 1) / step) +
// 64, rounded up, counting each exponent's bit of slack.
mpfr_prec_t view_precision(const DeepPoint& centre, ScaledDouble step);

// The fewest digits that read back, at bits, to the point rounded to bits, so that a
// printed view comes back pixel for pixel: "RE,IM".
std::string format_deep_point(const DeepPoint& point, mpfr_prec_t bits);
// The fewest digits that read back to the span, "2.5e-1000".
std::string format_deep_span(ScaledDouble span);

}  // namespace korvane
