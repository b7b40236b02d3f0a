#include "calc/CalcInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace morrowen;

namespace {

TEST(CalcInputs, TheRecordTakesItsDefaultsFromTheFieldTable) {
    // NumericFields is the one place of the defaults, limits and decimals; the record's own
    // initial values must agree with it, and every default must pass its own field's check.
    // (The values themselves are checked where they show: the limits in the messages below,
    // the defaults as the window's fields write them in test_gui.)
    const CalcInputs defaults;
    for (const NumericField& f : NumericFields) {
        SCOPED_TRACE(f.control);
        EXPECT_EQ(defaults.*f.member, f.defaultValue);
        EXPECT_EQ(CheckNumericField(f, f.defaultValue), "");
        EXPECT_LT(f.min, f.max);
        if (f.wholeNumber) {
            EXPECT_EQ(f.decimals, 0) << "a whole-number field shows no decimals";
        }
    }
    // Each field has its own control, option and record member.
    for (std::size_t i = 0; i < NumericFields.size(); ++i) {
        for (std::size_t j = i + 1; j < NumericFields.size(); ++j) {
            SCOPED_TRACE(std::string(NumericFields[i].control) + " / " + NumericFields[j].control);
            EXPECT_STRNE(NumericFields[i].control, NumericFields[j].control);
            EXPECT_STRNE(NumericFields[i].option, NumericFields[j].option);
            EXPECT_NE(NumericFields[i].member, NumericFields[j].member);
        }
    }
    EXPECT_EQ(defaults.startText, "STARTLOC");
    EXPECT_EQ(defaults.endText, "ENDLOC");
    EXPECT_EQ(defaults.locationFormat, LocatorFormat::Degrees);
    EXPECT_TRUE(defaults.metric);
    EXPECT_FALSE(defaults.flatEarth);
    EXPECT_FALSE(defaults.showMechanisms);
}

// The hints state what the fields really take and do: the masts' limit is the field's
// maximum (the hints once said 10 m while the fields took 30 m), and the k-factor's hint
// says that it bends only the profile drawing.
TEST(CalcInputs, HintsStateTheRealLimitsAndEffects) {
    for (const NumericField& f : NumericFields) {
        SCOPED_TRACE(f.control);
        const std::string hint = f.hint;
        EXPECT_EQ(hint.find("10m"), std::string::npos);
        if (f.wholeNumber) { // the two masts
            EXPECT_EQ(f.max, 30);
            EXPECT_NE(hint.find("limited to 30 m"), std::string::npos) << hint;
        }
    }
    const std::string k = NumericFields.back().hint;
    ASSERT_STREQ(NumericFields.back().control, "Kfact");
    EXPECT_NE(k.find("profile drawing"), std::string::npos) << k;
    EXPECT_NE(k.find("k50"), std::string::npos) << k;
}

const NumericField& Field(const char* control) {
    for (const auto& f : NumericFields) {
        if (std::string(f.control) == control) {
            return f;
        }
    }
    throw std::runtime_error(control);
}

struct CheckCase {
    const char* control;
    double value;
    const char* message;
};

TEST(CalcInputs, CheckNumericFieldWordsTheLimits) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const CheckCase cases[] = {
        {"FREQ", 0.7, ""},
        {"FREQ", 30, ""},
        {"FREQ", 0.5, "the frequency must be between 0.7 and 30 GHz"},
        {"FREQ", 30.001, "the frequency must be between 0.7 and 30 GHz"},
        {"FREQ", nan, "the frequency must be between 0.7 and 30 GHz"},
        {"TX_G", -0.1, "the transmitter antenna gain must be between 0 and 1000 dBi"},
        {"Kfact", 0.05, "the k-factor must be between 0.1 and 10000"},
        {"Kfact", 10000, ""},
        {"WVD", std::numeric_limits<double>::infinity(),
         "the water vapour density must be between 0 and 1000 g/m3"},
        {"N_O", 1000.5, "the surface refractivity N_o must be between 0 and 1000 N-units"},
        {"TX_H", 30, ""},
        {"TX_H", 0, ""},
        {"TX_H", 15.5, "the transmitter mast height must be a whole number between 0 and 30 m"},
        {"RX_H", 31, "the receiver mast height must be a whole number between 0 and 30 m"},
        {"RX_H", nan, "the receiver mast height must be a whole number between 0 and 30 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.value));
        EXPECT_EQ(CheckNumericField(Field(c.control), c.value), c.message);
    }
}

TEST(CalcInputs, FormatButtons) {
    EXPECT_EQ(LocationFormatFromButtons(true, false), LocatorFormat::NationalGrid);
    EXPECT_EQ(LocationFormatFromButtons(true, true), LocatorFormat::NationalGrid);
    EXPECT_EQ(LocationFormatFromButtons(false, true), LocatorFormat::Degrees);
    EXPECT_EQ(LocationFormatFromButtons(false, false), LocatorFormat::Maidenhead);
}

struct LocationCase {
    int format;
    const char* start;
    const char* end;
    bool startValid;
    bool endValid;
};

TEST(CalcInputs, BothLocationsShareTheRunsFormat) {
    const LocationCase cases[] = {
        {LocatorFormat::Degrees, "53.0 N 2.2 W", "51.5N 1.2 W", true, true},
        {LocatorFormat::NationalGrid, "SU550880", "SD620100", true, true},
        {LocatorFormat::Maidenhead, "JO30EM55", "KN09CE55", true, true},
        // Texts of one format read in another.
        {LocatorFormat::NationalGrid, "53.0 N 2.2 W", "JO30EM55", false, false},
        {LocatorFormat::Degrees, "SU550880", "51.5N 1.2 W", false, true},
        {LocatorFormat::Maidenhead, "SU550880", "KN09CE55", false, true},
        // A code the buttons cannot give is read as Maidenhead, the third button.
        {LocatorFormat::DegMinSec, "JO30EM55", "51.5N 1.2 W", true, false},
        // No trimming: a blank makes the text invalid.
        {LocatorFormat::Maidenhead, " JO30EM55", "KN09CE55 ", false, false},
        {LocatorFormat::Degrees, "STARTLOC", "ENDLOC", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        CalcInputs in;
        in.locationFormat = c.format;
        in.startText = c.start;
        in.endText = c.end;
        EXPECT_EQ(MakeStartLocation(in).IsValid(), c.startValid);
        EXPECT_EQ(MakeEndLocation(in).IsValid(), c.endValid);
    }
    CalcInputs in;
    in.startText = "53.0 N 2.2 W";
    in.endText = "51.5N 1.2 W";
    const CLocator start = MakeStartLocation(in);
    const CLocator end = MakeEndLocation(in);
    EXPECT_EQ(start.GetLatitude(), 53.0);
    EXPECT_EQ(start.GetLongitude(), -2.2);
    EXPECT_EQ(end.GetLatitude(), 51.5);
    EXPECT_EQ(end.GetLongitude(), -1.2);
}

} // namespace
