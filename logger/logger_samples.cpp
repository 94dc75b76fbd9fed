/*
 * Spreads one decoded answer over the logger's state and turns the averages into voltmeter texts.
 * StoreSamples fills the raw samples, which FilterStep averages, and the calibrated A and B
 * values, which AppendSamples draws. RenewReadoutTexts works from the averages, so a filter step
 * has to run between the two for the texts to reflect the new answer.
 */
#include "logger/logger_samples.h"

#include "numbers/format_fixed.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

// Adding in double leaves the final conversion as the only rounding to float.
float mean(float x, float y) {
    return static_cast<float>((double{x} + double{y}) * 0.5);
}

float product(float coefficient, float volts) {
    return static_cast<float>(double{coefficient} * double{volts});
}

std::string readout(const char* prefix, float coefficient, float averageVolts, bool eightBit,
                    char separator) {
    // Calibration is applied here, after averaging, because the filter works on uncalibrated
    // volts; a changed coefficient therefore acts on the whole window at once.
    const double volts = double{coefficient} * double{averageVolts};
    std::string text = prefix;
    text += ShownText("Logger", "%1 В")
                .arg(eightBit ? FormatFixed(volts, 4, 2, separator)
                              : FormatFixed(volts, 5, 3, separator))
                .str();
    return text;
}

}  // namespace

bool MeasuresInput(LoggerMode mode, int input) {
    if (mode == LoggerMode::TenBitPeakInput1) {
        return input == 1;
    }
    if (mode == LoggerMode::TenBitPeakInput2) {
        return input == 2;
    }
    return true;
}

void StoreSamples(LoggerState& s, LoggerMode mode, const LoggerDataValues& v) {
    const float c1 = s.Logger_Coefficient_CH1;
    const float c2 = s.Logger_Coefficient_CH2;
    // These zeros are what the input a single-input mode leaves out receives, replacing its values
    // from the answer before.
    float a1 = 0.0f, b1 = 0.0f, a2 = 0.0f, b2 = 0.0f;
    switch (mode) {
        case LoggerMode::EightBit:
            s.Logger_RawSample_CH1 = v.D3;
            s.Logger_RawSample_CH2 = v.D5;
            // With one value per input, A and B are made equal so that each answer still adds two
            // points to the trace; D4 and D6 are not used in this mode.
            a1 = b1 = product(c1, v.D3);
            a2 = b2 = product(c2, v.D5);
            break;
        case LoggerMode::EightBitPeak:
            s.Logger_RawSample_CH1 = mean(v.D3, v.D4);
            s.Logger_RawSample_CH2 = mean(v.D5, v.D6);
            a1 = product(c1, v.D3);
            b1 = product(c1, v.D4);
            a2 = product(c2, v.D5);
            b2 = product(c2, v.D6);
            break;
        case LoggerMode::TenBit:
            s.Logger_RawSample_CH1 = v.U1;
            s.Logger_RawSample_CH2 = v.U2;
            a1 = b1 = product(c1, v.U1);
            a2 = b2 = product(c2, v.U2);
            break;
        case LoggerMode::TenBitPeakInput1:
            s.Logger_RawSample_CH1 = mean(v.U1, v.U2);
            // The filter step takes both inputs, so this zero enters input 1's ring as a sample.
            // At length 10, ten such answers bring its average to 0, and after a change of mode
            // the zeros count until new samples have replaced them.
            s.Logger_RawSample_CH2 = 0.0f;
            a1 = product(c1, v.U1);
            b1 = product(c1, v.U2);
            break;
        case LoggerMode::TenBitPeakInput2:
            s.Logger_RawSample_CH1 = 0.0f;
            s.Logger_RawSample_CH2 = mean(v.U1, v.U2);
            a2 = product(c2, v.U1);
            b2 = product(c2, v.U2);
            break;
    }
    s.Logger_SampleA_CH1 = a1;
    s.Logger_SampleB_CH1 = b1;
    s.Logger_SampleA_CH2 = a2;
    s.Logger_SampleB_CH2 = b2;
}

void RenewReadoutTexts(LoggerState& s, LoggerMode mode, char separator) {
    const bool eightBit = IsEightBit(mode);
    s.Logger_ReadoutText_CH1 =
        MeasuresInput(mode, 1)
            ? readout("V1 = ", s.Logger_Coefficient_CH1, s.Logger_Average_CH1, eightBit, separator)
            : "V1 = NA";
    s.Logger_ReadoutText_CH2 =
        MeasuresInput(mode, 2)
            ? readout("V2 = ", s.Logger_Coefficient_CH2, s.Logger_Average_CH2, eightBit, separator)
            : "V2 = NA";
}

}  // namespace vantrel
