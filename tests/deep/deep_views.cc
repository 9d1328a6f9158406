/*
 * Supplies the views the tests look at and measures an evaluator against the oracle. A centre
 * comes from a named entry of the data file or from text, may be shifted by a multiple of a small
 * length, and is framed by deep_view. oracle_sample then draws seeded pixels and iterates each in
 * MPFR, and agreement has an evaluator count the same pixels with their neighbours. A sample is
 * not tied to an evaluator, so one can serve several.
 */
#include "deep_views.hh"

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "deep/deep_coordinates.hh"

namespace korvane {

namespace {

std::map<std::string, DeepPointEntry, std::less<>> read_points()
{
    std::ifstream file(KORVANE_TEST_DATA "/deep_points.txt");
    std::map<std::string, DeepPointEntry, std::less<>> points;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        std::string centre;
        std::string size;
        DeepPointEntry entry;
        words >> name >> centre >> size >> entry.period;
        // Both readers return an error text, empty on success, so a line with a missing centre or
        // size stops the tests here.
        if (!read_deep_point(centre, entry.centre).empty() || !read_deep_span(size, entry.size).empty())
            throw std::runtime_error("tests/data/deep_points.txt: a bad line: " + line.substr(0, 60));
        points.emplace(name, std::move(entry));
    }
    return points;
}

}  // namespace

const DeepPointEntry& deep_point(std::string_view name)
{
    // The file is read once, at the first call, and the map lives until the program ends, so
    // returned references stay valid.
    static const auto points = read_points();
    const auto found = points.find(name);
    if (found == points.end())
        throw std::runtime_error(std::string("no deep point ").append(name));
    return found->second;
}

DeepPoint deep_point_of(std::string_view text, ScaledDouble step)
{
    DeepPoint point;
    // This first pass only gives view_precision a point to size up; the second reads the digits
    // again at the precision found.
    read_deep_point(text, point);
    if (!read_deep_point(text, point, view_precision(point, step)).empty())
        throw std::runtime_error(std::string("not a point: ").append(text));
    return point;
}

DeepPoint moved(const DeepPoint& point, ScaledDouble multiple, double re, double im)
{
    DeepPoint result = point;
    MpfrNumber part(64);
    // The exponent is applied in MPFR and not to the double, so a shift far below a double's range
    // is kept.
    for (const auto& [to, by] : {std::pair{&result.re, re}, std::pair{&result.im, im}}) {
        mpfr_set_d(part.get(), multiple.mantissa * by, MPFR_RNDN);
        mpfr_mul_2si(part.get(), part.get(), multiple.exponent, MPFR_RNDN);
        mpfr_add(to->get(), to->get(), part.get(), MPFR_RNDN);
    }
    return result;
}

DeepView deep_view(const DeepPoint& centre, ScaledDouble span, uint32_t width, uint32_t max_iter)
{
    DeepView view;
    // 640 pixels have 639 gaps between them; width must be at least 2.
    view.step = span / (width - 1);
    view.centre = centre.rounded(std::max(view_precision(centre, view.step), centre.re.precision()));
    view.max_iter = max_iter;
    return view;
}

OracleSample oracle_sample(const DeepView& view, uint32_t width, uint32_t height, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    // A width of 640 gives -320 to 319, a width of 5 gives -2 to 2.
    std::uniform_int_distribution<int32_t> re(-static_cast<int32_t>(width / 2), static_cast<int32_t>((width - 1) / 2));
    std::uniform_int_distribution<int32_t> im(-static_cast<int32_t>(height / 2), static_cast<int32_t>((height - 1) / 2));
    OracleSample sample;
    for (size_t i = 0; i < count; ++i) {
        // Braces evaluate left to right, so re is always drawn before im and a seed gives the same
        // pixels.
        const PixelOffset offset{re(random), im(random)};
        sample.offsets.push_back(offset);
        sample.truth.push_back(oracle_escape(view, offset));
    }
    return sample;
}

Agreement agreement(const OracleSample& sample, const PerturbationEvaluator& evaluator, uint32_t max_iter)
{
    // Each pixel, then its four neighbours.
    std::vector<PixelOffset> pixels;
    for (const PixelOffset& p : sample.offsets)
        for (const PixelOffset step : {PixelOffset{0, 0}, PixelOffset{1, 0}, PixelOffset{-1, 0}, PixelOffset{0, 1},
                                       PixelOffset{0, -1}})
            pixels.push_back(PixelOffset{p.re + step.re, p.im + step.im});
    std::vector<Escape> escapes(pixels.size());
    if (!evaluator.escapes(pixels, escapes, max_iter))
        throw std::runtime_error("the evaluator stopped unasked");
    Agreement result;
    for (size_t i = 0; i < sample.offsets.size(); ++i) {
        // Each sample fills five places: sample 2 is at 10, its neighbours at 11 to 14.
        const uint32_t count = escapes[5 * i].count;
        if (count == sample.truth[i].count)
            continue;
        if (result.differing++ == 0) {
            std::ostringstream first;
            first << "(" << sample.offsets[i].re << ", " << sample.offsets[i].im << "): " << count
                  << " where the oracle gives " << sample.truth[i].count;
            result.first = first.str();
        }
        bool border = false;
        for (size_t k = 1; k < 5; ++k)
            border = border || escapes[5 * i + k].count != count;
        if (!border)
            ++result.inside_blocks;
    }
    return result;
}

}  // namespace korvane
