/*
 * Compares the texts the program writes for numbers with the ones GDAL writes for the same
 * doubles. One test pins chosen texts as literals, among them large values where GDAL's exponents
 * come out short. The other draws values of many kinds and asks GDAL itself. The helpers turn
 * either side's way of writing into a plain string, so a new format needs one for the program and
 * one for GDAL.
 */
#include "gis_writers/gis_numbers.h"

#include <gtest/gtest.h>
#include <ogr_feature.h>
#include <ogr_p.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tarvelin {
namespace {

// Values of every kind the writers meet, below 1e17 (above, GDAL cuts exponents short; see
// below): decimal texts of up to 17 digits, whole numbers around the 32-bit limits, values just
// below and above 1, tiny ones, and random doubles.
class Values {
  public:
    // Picks one of six kinds of value on each call, so a long run meets them all many times.
    double Next() {
        switch (random_() % 6) {
            case 0: {
                char text[64];
                // From 0 to 17 places. The longest text, a sign, three digits, the point and 17
                // places, has 22 characters and fits the buffer.
                const int places = static_cast<int>(random_() % 18);
                std::snprintf(text, sizeof text, "%.*f", places, Uniform(-400, 400));
                return std::strtod(text, nullptr);
            }
            case 1:
                // Gives -10 to 9, or 2147483637 to 2147483656 when the offset is added, and half
                // the time the negative of it. Both ends of the 32-bit range are crossed this way,
                // and a zero times -1 yields -0.0.
                return static_cast<double>(static_cast<std::int64_t>(random_() % 20) - 10 +
                                           (random_() % 2 ? 2147483647LL : 0)) *
                       (random_() % 2 ? 1 : -1);
            case 2:
                // One representable step away from 1 or -1, towards the second argument.
                return std::nextafter(random_() % 2 ? 1.0 : -1.0, Uniform(-2, 2));
            case 3:
                // The cast comes before the minus because the remainder is unsigned and would wrap
                // around when negated.
                return Uniform(-1, 1) * std::pow(10.0, -static_cast<int>(random_() % 25));
            case 4:
                // Dividing by up to 1e15 before the cut spreads the results over whole numbers of
                // very different lengths.
                return std::trunc(Uniform(-1e16, 1e16) / std::pow(10.0, random_() % 16));
            default: {
                double value;
                do {
                    // Any 64 bits are taken as a double, which reaches tiny and subnormal values
                    // too. NaN, infinities and values from 1e17 up are drawn again.
                    const std::uint64_t bits = (std::uint64_t{random_()} << 32) | random_();
                    std::memcpy(&value, &bits, sizeof value);
                } while (!std::isfinite(value) || std::abs(value) >= 1e17);
                return value;
            }
        }
    }

  private:
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    // The fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937 random_{20240229};
};

OGRWktOptions Options(int precision, OGRWktFormat format) {
    OGRWktOptions options;
    options.precision = precision;
    options.round = false;
    options.format = format;
    return options;
}

// What GDAL's own functions write: a GPX file's coordinates and reals, a GPX file's bounds, a
// real field's text, a KML or CSV file's point.
std::string GdalTrimmedFixed(double value) {
    return OGRFormatDouble(value, Options(15, OGRWktFormat::F));
}
std::string GdalFixed(double value) {
    char text[512];
    // Even the largest double needs 309 digits, a sign, the point and 15 decimals, which 512 bytes
    // hold.
    std::snprintf(text, sizeof text, "%.15f", value);
    return text;
}
std::string GdalRealText(double value) {
    OGRFieldDefn field("real", OFTReal);
    OGRFeatureDefn* definition = new OGRFeatureDefn("layer");
    // Feature definitions are counted by reference. This one is the test's own, given back by
    // Release() after the feature has gone at the end of the inner block.
    definition->Reference();
    definition->AddFieldDefn(&field);
    std::string text;
    {
        OGRFeature feature(definition);
        feature.SetField(0, value);
        // The returned text belongs to GDAL and may not last, so it is copied while the feature
        // lives.
        text = feature.GetFieldAsString(0);
    }
    definition->Release();
    return text;
}
std::string GdalPair(double x, double y) {
    return OGRMakeWktCoordinate(x, y, 0, 2, Options(17, OGRWktFormat::Default));
}

// Takes the function as a pointer because AppendTrimmedFixed and AppendFixed share one signature.
std::string Ours(void (*append)(std::string&, double, int), double value, int decimals) {
    std::string out;
    append(out, value, decimals);
    return out;
}
std::string OursReal(double value) {
    std::string out;
    AppendShortReal(out, value);
    return out;
}
std::string OursPair(double x, double y) {
    std::string out;
    AppendCoordinatePair(out, x, y, ' ');
    return out;
}

TEST(GisNumbersTest, WriteWhatGisToolsWrite) {
    // Two whole numbers within 32 bits are written without decimals, and -0.0 loses its sign. If
    // one of them does not fit, both are written the other way: beside 2147483648 the 1 becomes
    // "1.0". That way adds no ".0" to the negative -2147483649.
    const struct {
        double x, y;
        const char* pair;
    } pairs[] = {
        {100, -15, "100 -15"},
        {-0.0, -0.0, "0 0"},
        {2147483648, 1, "2147483648.0 1.0"},
        {-2147483649, 1.5, "-2147483649 1.5"},
        {0.00001, -1e-20, "0.00001 -0.0"},
        {113.12345, 22.54321, "113.12345000000001 22.543209999999998"},
        {1e16, 0.1, "10000000000000000.0 0.10000000000000001"},
        {1e17, 2, "1E+17 2.0"},
        // GDAL writes these "1.5E+2" and "1.0000000000000001E+3", which read back as 150 and
        // 1000.
        {1.5e20, 0.5, "1.5E+20 0.5"},
        {1e300, 0.5, "1.0000000000000001E+300 0.5"},
    };
    for (const auto& [x, y, pair] : pairs) {
        EXPECT_EQ(OursPair(x, y), pair);
    }
    EXPECT_EQ(Ours(AppendTrimmedFixed, 2, 15), "2.0");
    EXPECT_EQ(Ours(AppendTrimmedFixed, -0.0, 15), "-0.0");
    EXPECT_EQ(Ours(AppendTrimmedFixed, 22.543209999999998, 15), "22.543209999999998");
    EXPECT_EQ(Ours(AppendFixed, -15, 15), "-15.000000000000000");
    EXPECT_EQ(OursReal(0.00001), "1e-05");
    // The closing 5 is the 17th significant digit; a real field's text drops it, while the trimmed
    // form above keeps all 17.
    EXPECT_EQ(OursReal(-33.867850010000005), "-33.86785001");
}

TEST(GisNumbersTest, AgreeWithGdalOnManyValues) {
    Values values;
    for (int i = 0; i < 100000; ++i) {
        const double value = values.Next();
        ASSERT_EQ(Ours(AppendTrimmedFixed, value, 15), GdalTrimmedFixed(value)) << value;
        ASSERT_EQ(Ours(AppendFixed, value, 15), GdalFixed(value)) << value;
        ASSERT_EQ(OursReal(value), GdalRealText(value)) << value;
        // Both whole now and then, so that both ways of writing a pair are met.
        const double y = i % 3 == 0 ? std::trunc(value) : values.Next();
        // In every third round y took the value checked above, cut to a whole number, so x needs a
        // new one.
        const double x = i % 3 == 0 ? std::trunc(values.Next()) : value;
        ASSERT_EQ(OursPair(x, y), GdalPair(x, y)) << x << " " << y;
    }
}

}  // namespace
}  // namespace tarvelin
