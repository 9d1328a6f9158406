/*
 * Converts decimal text to MPFR numbers and scaled doubles, and back again. On the way in, a scan
 * of the text's form comes first, its count of significant digits sets the precision MPFR parses
 * at, and the caller's output is written only once the whole text is accepted. On the way out, a
 * binary search over digit counts looks for the shortest text that the same reading code turns
 * back into the same value, so a change to what is read also changes what is printed.
 */
#include "deep/deep_coordinates.hh"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace korvane {

namespace {

// A number's text as far as its form goes: whether it is one, and its significant digits.
struct DecimalForm {
    bool valid = false;
    size_t significant = 0;
};

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

DecimalForm decimal_form(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    size_t significant = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (is_digit(ch)) {
            ++digits;
            // Zeros before the first other digit are not counted, later ones are: 0.0120 has 3
            // significant digits, 0.000 has none.
            if (ch != '0' || significant > 0)
                ++significant;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Both 5. and .5 pass, but a sign or a point alone does not.
    if (digits == 0)
        return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t first = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        if (i == first)
            return {};
    }
    // Whatever the scan stopped at, such as a space or a second point, leaves i short of the end
    // and the text invalid.
    return DecimalForm{i == text.size(), significant};
}

// The text as a message shows it: a long one cut short.
std::string quoted(std::string_view text)
{
    constexpr size_t longest = 40;
    std::string shown(1, '\'');
    if (text.size() <= longest)
        return shown.append(text).append("'");
    return shown.append(text.substr(0, longest - 8)).append("...'");
}

// Enough bits to hold every significant digit: log2(10) < 3.322.
mpfr_prec_t bits_for_digits(size_t significant) { return static_cast<mpfr_prec_t>(significant * 3322 / 1000 + 17); }

enum class Reading { read, malformed, too_many_digits, out_of_range };

// One decimal number at max(at_least, the bits its digits need) bits, rounded to the nearest.
Reading read_decimal(std::string_view text, mpfr_prec_t at_least, MpfrNumber& number)
{
    const DecimalForm form = decimal_form(text);
    if (!form.valid)
        return Reading::malformed;
    // Tested before the number is made, since its precision, and so its memory, grows with the
    // digits: 20 digits ask for 66 + 17 = 83 bits.
    if (form.significant > most_significant_digits)
        return Reading::too_many_digits;
    number = MpfrNumber(std::max(at_least, bits_for_digits(form.significant)));
    // A string_view need not end in a null character, which mpfr_strtofr relies on to stop.
    const std::string terminated(text);
    char* end = nullptr;
    mpfr_strtofr(number.get(), terminated.c_str(), &end, 10, MPFR_RNDN);
    if (end != terminated.c_str() + terminated.size())
        return Reading::malformed;
    // A zero result counts as an underflow only if some digit was not 0; a typed 0.000 is a true
    // zero and is read.
    if (mpfr_inf_p(number.get()) || (mpfr_zero_p(number.get()) && form.significant > 0))
        return Reading::out_of_range;
    return Reading::read;
}

// x with at most digits significant digits, rounded to the nearest, its trailing zeros
// dropped: fixed for magnitudes from 1e-6 to below 1e21, else with a decimal exponent.
std::string decimal_text(mpfr_srcptr x, size_t digits)
{
    if (mpfr_zero_p(x))
        return "0";
    mpfr_exp_t exponent = 0;
    // MPFR returns bare digits with the point implied before the first, hence the 1 taken off
    // below. For 0.00123 the exponent is -2 and scientific -3, so two zeros go between "0." and
    // 123.
    const std::unique_ptr<char, void (*)(char*)> raw(mpfr_get_str(nullptr, &exponent, 10, digits, x, MPFR_RNDN),
                                                     mpfr_free_str);
    std::string significand(raw.get());
    std::string sign;
    if (significand[0] == '-') {
        sign = "-";
        significand.erase(0, 1);
    }
    // x is not zero here, so its first digit is not 0 and the significand cannot become empty.
    significand.erase(significand.find_last_not_of('0') + 1);
    const long scientific = static_cast<long>(exponent) - 1;  // x = d.ddd x 10^scientific
    if (scientific >= -6 && scientific < 21) {
        if (scientific < 0)
            return sign.append("0.").append(static_cast<size_t>(-scientific - 1), '0').append(significand);
        const size_t whole = static_cast<size_t>(scientific) + 1;
        // 1500 leaves the significand 15 with whole = 4, so two zeros are put back.
        if (significand.size() <= whole)
            return sign + significand + std::string(whole - significand.size(), '0');
        return sign + significand.substr(0, whole) + "." + significand.substr(whole);
    }
    std::string text = sign + significand.substr(0, 1);
    if (significand.size() > 1)
        text.append(".").append(significand, 1);
    return text.append("e").append(std::to_string(scientific));
}

// The shortest text that reads_back; the search takes the digits that always do as its
// upper end, so it ends with a text that does.
template <class ReadsBack>
std::string shortest_text(mpfr_srcptr x, size_t always_enough, ReadsBack reads_back)
{
    // At each turn best is the text at high digits. When a count fails, the smaller ones are taken
    // to fail too and are not tried.
    size_t low = 1;
    size_t high = always_enough;
    std::string best = decimal_text(x, high);
    while (low < high) {
        const size_t middle = (low + high) / 2;
        std::string text = decimal_text(x, middle);
        if (reads_back(text)) {
            best = std::move(text);
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return best;
}

std::string shortest_coordinate(const MpfrNumber& x, mpfr_prec_t bits)
{
    // The text has to match x as rounded to bits, not x itself, which may hold more; the number
    // read back may also be wider, so it is rounded the same way before the two are compared.
    const MpfrNumber target = x.rounded(bits);
    return shortest_text(target.get(), mpfr_get_str_ndigits(10, bits), [&](const std::string& text) {
        MpfrNumber back;
        return read_decimal(text, bits, back) == Reading::read &&
               mpfr_equal_p(back.rounded(bits).get(), target.get()) != 0;
    });
}

}  // namespace

std::string read_deep_point(std::string_view text, DeepPoint& point, mpfr_prec_t at_least)
{
    const size_t comma = text.find(',');
    std::string not_a_point = quoted(text) + " is not two numbers RE,IM";
    if (comma == std::string_view::npos)
        return not_a_point;
    DeepPoint read;
    // Both halves are read before either result is looked at, and a fault in the real part is
    // reported first. A second comma falls into the imaginary half and makes it malformed.
    for (const Reading reading : {read_decimal(text.substr(0, comma), at_least, read.re),
                                  read_decimal(text.substr(comma + 1), at_least, read.im)}) {
        if (reading == Reading::too_many_digits)
            return quoted(text) + " has a number of more than " + std::to_string(most_significant_digits) +
                   " significant digits";
        if (reading == Reading::out_of_range)
            return quoted(text) + " has a number too large or too small to hold";
        if (reading != Reading::read)
            return not_a_point;
    }
    point = std::move(read);
    return {};
}

std::string read_deep_span(std::string_view text, ScaledDouble& span)
{
    // This number only checks the form and range of the text. Rounding it to 53 bits would round a
    // second time, which can end on a neighbouring double.
    MpfrNumber number;
    switch (read_decimal(text, 0, number)) {
    case Reading::malformed:
        return quoted(text) + " is not a number";
    case Reading::too_many_digits:
        return quoted(text) + " has more than " + std::to_string(most_significant_digits) + " significant digits";
    case Reading::out_of_range:
        return quoted(text) + " is too large or too small to hold";
    case Reading::read:
        break;
    }
    // Read again at 53 bits, rounded once from the decimal.
    MpfrNumber rounded(53);
    mpfr_strtofr(rounded.get(), std::string(text).c_str(), nullptr, 10, MPFR_RNDN);
    if (mpfr_sgn(rounded.get()) <= 0)
        return quoted(text) + " is not above 0";
    long exponent = 0;
    // The mantissa comes back in [0.5, 1) with its exponent apart, so spans far below a double's
    // range survive: 3 becomes 0.75 and 2.
    const double mantissa = mpfr_get_d_2exp(&exponent, rounded.get(), MPFR_RNDN);
    span = ScaledDouble{mantissa, static_cast<int32_t>(exponent)};
    return {};
}

mpfr_prec_t view_precision(const DeepPoint& centre, ScaledDouble step)
{
    // Starting at 0 stands for the max with 1, and a zero part is passed over because it has no
    // exponent. A centre of -0.75 and a step of 0.5 x 2^-99 give 0 + 1 + 99 + 64 = 164 bits.
    mpfr_exp_t magnitude = 0;  // |centre| < 2^magnitude
    for (const MpfrNumber* part : {&centre.re, &centre.im})
        if (!mpfr_zero_p(part->get()))
            magnitude = std::max(magnitude, mpfr_get_exp(part->get()));
    // step >= 2^(exponent - 1)
    return static_cast<mpfr_prec_t>(magnitude + 1 - step.exponent + 64);
}

std::string format_deep_point(const DeepPoint& point, mpfr_prec_t bits)
{
    return shortest_coordinate(point.re, bits) + "," + shortest_coordinate(point.im, bits);
}

std::string format_deep_span(ScaledDouble span)
{
    // 53 bits hold the mantissa exactly and the scaling changes only the exponent, so nothing is
    // rounded before the search; 17 digits are enough to tell any two 53-bit values apart.
    MpfrNumber exact(53);
    mpfr_set_d(exact.get(), span.mantissa, MPFR_RNDN);
    mpfr_mul_2si(exact.get(), exact.get(), span.exponent, MPFR_RNDN);
    return shortest_text(exact.get(), 17, [&](const std::string& text) {
        ScaledDouble back;
        return read_deep_span(text, back).empty() && back == span;
    });
}

}  // namespace korvane
