// A deep view's numbers as typed and as printed: any number of digits up to the limit, any
// exponent, one line for what is wrong, and printed digits that come back bit for bit.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "deep/deep_coordinates.hh"

namespace korvane {
namespace {

// The first digit is 1, so that all count digits are significant. A seed gives the same sequence
// each time, which makes digits(30, 1) the beginning of digits(20001, 1); the test of refused
// spans relies on that.
std::string digits(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string text = "1";
    while (text.size() < count)
        text += static_cast<char>('0' + random() % 10);
    return text;
}

// The value is mantissa * 2^exponent, with the mantissa at least 0.5 and below 1.
struct SpanCase {
    std::string text;
    double mantissa;
    int32_t exponent;
};

TEST(DeepSpan, ReadsAnyExponent)
{
    // 3 is 0.75 * 2^2, "5." is 0.625 * 2^3 and 1000 is 0.9765625 * 2^10. The first two cases lie
    // far below the smallest double, so the exponent has to be kept apart from the mantissa.
    const SpanCase cases[] = {
        {"2.5e-1000", 0.656939859228052, -3320},
        {"1e-4000", 0.610312671938317, -13287},
        {"3", 0.75, 2},
        {".5", 0.5, 0},
        {"5.", 0.625, 3},
        {"+1E+3", 0.9765625, 10},
        {"0.000000000000000000000000000000000000000000000000001", 0.748288838313422, -169},
    };
    for (const SpanCase& c : cases) {
        ScaledDouble span;
        EXPECT_EQ(read_deep_span(c.text, span), "") << c.text;
        EXPECT_EQ(span.exponent, c.exponent) << c.text;
        EXPECT_GE(span.mantissa, 0.5) << c.text;
        EXPECT_LT(span.mantissa, 1.0) << c.text;
        // The table gives mantissas to about 15 digits, so they are compared within a tolerance,
        // while the exponent must match exactly.
        EXPECT_NEAR(span.mantissa, c.mantissa, 1e-15) << c.text;
    }
}

TEST(DeepSpan, RefusesWithOneLine)
{
    // The whole text has to be a number: a leading blank or a trailing comma spoils it, and inf
    // and nan don't count. A negative zero is a number, but not above 0. Text too long to quote is
    // cut after 32 characters, here "0." and 30 digits.
    const std::pair<std::string, std::string> cases[] = {
        {"", "'' is not a number"},
        {"abc", "'abc' is not a number"},
        {"1e", "'1e' is not a number"},
        {"1.2.3", "'1.2.3' is not a number"},
        {"0x10", "'0x10' is not a number"},
        {"inf", "'inf' is not a number"},
        {"nan", "'nan' is not a number"},
        {" 1", "' 1' is not a number"},
        {"1e-5,", "'1e-5,' is not a number"},
        {"0", "'0' is not above 0"},
        {"-0", "'-0' is not above 0"},
        {"-2.5e-1000", "'-2.5e-1000' is not above 0"},
        {"1e-99999999999999999999", "'1e-99999999999999999999' is too large or too small to hold"},
        {"1e99999999999999999999", "'1e99999999999999999999' is too large or too small to hold"},
        {"0." + digits(20001, 1), "'0." + digits(30, 1) + "...' has more than 20000 significant digits"},
    };
    for (const auto& [text, message] : cases) {
        // Starts from a value that no case would give, so that a refusal that wrote to its output
        // would show.
        ScaledDouble span{0.5, 7};
        EXPECT_EQ(read_deep_span(text, span), message) << text;
        EXPECT_EQ(span, (ScaledDouble{0.5, 7})) << "left as it was: " << text;
    }
}

TEST(DeepSpan, PrintsTheFewestDigitsThatComeBack)
{
    // These texts are already as short as their values allow, so printing must give back exactly
    // what was typed, plain or with an exponent.
    for (const std::string text : {"2.5e-1000", "1e-4000", "3", "0.1", "1.234567890123e-300", "7e-20"}) {
        ScaledDouble span;
        ASSERT_EQ(read_deep_span(text, span), "");
        EXPECT_EQ(format_deep_span(span), text);
    }
    // A third has no short decimal form, so this one needs nearly all the digits a double can call
    // for, and it must still come back equal.
    const ScaledDouble third = scaled(1.0 / 3.0, -5000);
    ScaledDouble back;
    ASSERT_EQ(read_deep_span(format_deep_span(third), back), "");
    EXPECT_EQ(back, third);
}

TEST(DeepPoint, ReadsUpToTheDigitLimit)
{
    DeepPoint point;
    // 20000 digits need 20000 * log2(10), about 66439 bits. The precision expected is 66440 + 17 =
    // 66457, while the short "0.1" beside it gets 64.
    const std::string longest = "-0." + digits(20000, 2);
    EXPECT_EQ(read_deep_point(longest + ",0.1", point), "");
    EXPECT_EQ(point.re.precision(), 20000 * 3322 / 1000 + 17) << "each part at the precision its digits need";
    EXPECT_GE(point.re.precision(), 20000 * 3.3219);
    EXPECT_EQ(point.im.precision(), 64);
    // 19998 digits and the two zeros after them make 20000, just at the limit, so counting even
    // one of the leading zeros would have this refused.
    EXPECT_EQ(read_deep_point("0.00000" + digits(19998, 3) + "00e-7,-5", point), "")
        << "leading zeros are not significant";
    // A precision passed in is used as it is, in place of the one worked out from the digits.
    EXPECT_EQ(read_deep_point("1,2", point, 3000), "");
    EXPECT_EQ(point.re.precision(), 3000);
}

TEST(DeepPoint, RefusesWithOneLine)
{
    const std::string too_long = digits(20001, 4);
    // The two numbers must be parted by one comma and nothing else, so a blank after it is
    // refused. The quoted text is cut after 32 characters of the whole argument: "0.5," takes 4 of
    // them and leaves 28 for the second number.
    const std::pair<std::string, std::string> cases[] = {
        {"", "'' is not two numbers RE,IM"},
        {"1", "'1' is not two numbers RE,IM"},
        {"1,2,3", "'1,2,3' is not two numbers RE,IM"},
        {"1, 2", "'1, 2' is not two numbers RE,IM"},
        {",2", "',2' is not two numbers RE,IM"},
        {"inf,0", "'inf,0' is not two numbers RE,IM"},
        {"0,1e99999999999999999999", "'0,1e99999999999999999999' has a number too large or too small to hold"},
        {"0.5," + too_long, "'0.5," + too_long.substr(0, 28) + "...' has a number of more than 20000 significant digits"},
    };
    for (const auto& [text, message] : cases) {
        DeepPoint point;
        EXPECT_EQ(read_deep_point(text, point), message) << text;
    }
}

TEST(DeepPoint, PrecisionTellsPixelsApart)
{
    DeepPoint point;
    ASSERT_EQ(read_deep_point("-1.5,0.25", point), "");
    // |centre| < 2, step = 2^-3322 x 0.5..1: 1 + 1 + 3322 + 64 bits.
    EXPECT_EQ(view_precision(point, ScaledDouble{0.75, -3321}), 1 + 1 + 3321 + 64);
    ASSERT_EQ(read_deep_point("0.001,-0.0", point), "");
    // The first centre, 1.5 = 0.75 * 2^1, adds one bit for its size. This one is below 1 and adds
    // none, although its own exponent is negative; otherwise the sum would come out below 164.
    EXPECT_EQ(view_precision(point, ScaledDouble{0.5, -99}), 1 + 99 + 64) << "a centre below 1 counts as 1";
}

TEST(DeepPoint, PrintsDigitsThatComeBackBitForBit)
{
    struct PrintCase {
        std::string typed;
        // Used for reading, for printing and for the comparison. At 300 bits a number carries
        // about 300 * 0.301 = 90 decimal digits, which is why the long coordinate is printed much
        // shorter than it was typed.
        mpfr_prec_t bits;
        std::string printed;
    };
    const PrintCase cases[] = {
        {"-0.75,0.1", 3400, "-0.75,0.1"},
        {"-1.7693831791955150182138472860854737829057472636547514374655282165278881912647564588361634463895296673044858257818203031574874912384217194031282461951137475212550848062085787454772803303225167998662391124184542743017129214423639793169296754394181656831301342622793541423768572435783910849972056869527305207508719234,0", 300,
         "-1.769383179195515018213847286085473782905747263654751437465528216527888191264756458836163446,0"},
        {"1e-3000,-2e-3001", 10000, "1e-3000,-2e-3001"},
        {"123456.5,0.00000123", 64, "123456.5,0.00000123"},
    };
    for (const PrintCase& c : cases) {
        DeepPoint point;
        ASSERT_EQ(read_deep_point(c.typed, point, c.bits), "");
        const std::string printed = format_deep_point(point, c.bits);
        EXPECT_EQ(printed, c.printed);
        DeepPoint back;
        ASSERT_EQ(read_deep_point(printed, back, c.bits), "");
        // Both sides are rounded to the same number of bits first, because the promise is that the
        // digits come back at that precision. mpfr_equal_p() gives nonzero when the values are
        // equal.
        EXPECT_TRUE(mpfr_equal_p(back.re.rounded(c.bits).get(), point.re.rounded(c.bits).get()));
        EXPECT_TRUE(mpfr_equal_p(back.im.rounded(c.bits).get(), point.im.rounded(c.bits).get()));
    }
    // A point of random bits (not short in decimal) at 3400 bits.
    DeepPoint random_point;
    // No precision is passed, so the point gets nearly 10000 bits from its 3000 digits, and
    // printing at 3400 bits has to round it.
    ASSERT_EQ(read_deep_point("0." + digits(3000, 5) + ",-1." + digits(3000, 6), random_point), "");
    const std::string printed = format_deep_point(random_point, 3400);
    // 3400 bits are worth about 1024 decimal digits, so 1030 characters for each part leave a
    // little room for sign, point and comma, and none for printing all the digits typed.
    EXPECT_LT(printed.size(), 2 * 1030u);
    DeepPoint back;
    ASSERT_EQ(read_deep_point(printed, back, 3400), "");
    EXPECT_TRUE(mpfr_equal_p(back.re.rounded(3400).get(), random_point.re.rounded(3400).get()));
    EXPECT_TRUE(mpfr_equal_p(back.im.rounded(3400).get(), random_point.im.rounded(3400).get()));
}

}  // namespace
}  // namespace korvane
