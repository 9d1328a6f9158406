#pragma once

namespace korvane {

// A point of the complex plane in extended precision: a pixel's c for the Mandelbrot set or
// its starting z for a Julia set, a Julia set's c, a view's centre. The classic plots form
// the real part as an unrounded sum of doubles and take the imaginary part from a row's double.
struct PlanePoint {
    long double re = 0;
    long double im = 0;

    bool operator==(const PlanePoint&) const = default;
};

}  // namespace korvane
