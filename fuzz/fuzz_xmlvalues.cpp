// The value texts of the XML layer. Whatever text a reading accepts, the value written again must read
// back to the same value; raw bit patterns go to the writers.

#include "fuzzsupport.h"
#include "xmlvalues.h"

#include <cmath>
#include <cstring>

using namespace SxFuzz;

namespace
{

// Tries one input in two ways: as text for the value readers, and as raw bits for the writers. In
// the text half a refusal with the documented error skips that type, while an accepted value must
// survive being written and read again with no error allowed. The raw half reaches values that a
// text might not produce, such as states outside an enumeration and non-finite numbers.
void Texts(const QString& text)
{
    long double f = 0;
    if (Refuses(
            {"EConvertError"}, [&] { f = XmlTextToFloat(text); }, "XmlTextToFloat")) {
        QString written;
        Refuses(
            {}, [&] { written = XmlFloatToText(f); }, "XmlFloatToText of a value read");
        long double back = 0;
        Refuses(
            {}, [&] { back = XmlTextToFloat(written); }, "XmlTextToFloat of our own text");
        QString again;
        Refuses(
            {}, [&] { again = XmlFloatToText(back); }, "XmlFloatToText of a value read back");
        // Texts are compared, not numbers, because writing may round: if 1.2345678 is written as
        // 1.23457, the value read back differs from the first one, yet must give 1.23457 again.
        Check(again == written, "a float text did not read back to the same value");
    }

    qint32 i = 0;
    if (Refuses(
            {"EConvertError"}, [&] { i = XmlTextToInteger(text); }, "XmlTextToInteger")) {
        qint32 back = 0;
        Refuses(
            {}, [&] { back = XmlTextToInteger(XmlIntegerToText(i)); }, "XmlTextToInteger of our own text");
        Check(back == i, "an integer text did not read back to the same value");
    }

    TDateTime t = 0;
    if (Refuses(
            {"EConvertError"}, [&] { t = XmlTextToDateTime(text); }, "XmlTextToDateTime")) {
        QString written;
        Refuses(
            {}, [&] { written = XmlDateTimeToText(t); }, "XmlDateTimeToText of a value read");
        TDateTime back = 0;
        Refuses(
            {}, [&] { back = XmlTextToDateTime(written); }, "XmlTextToDateTime of our own text");
        // Compared as text for the same reason as the float: the written form may hold less than
        // the value read.
        Check(XmlDateTimeToText(back) == written, "a date text did not read back to the same value");
    }

    // The answers raise the plain Exception.
    T3S t3 = T3SNotSure;
    // The result is compared with the input itself, so an accepted spelling must be exactly the
    // one the writer uses. The boolean check below compares values instead and so leaves room for
    // several spellings.
    if (Refuses(
            {"Exception"}, [&] { t3 = XmlTextToT3S(text); }, "XmlTextToT3S"))
        Check(XmlT3SToText(t3) == text, "a three-state text did not read back to the same text");
    T4S t4 = T4SNotSure;
    if (Refuses(
            {"Exception"}, [&] { t4 = XmlTextToT4S(text); }, "XmlTextToT4S"))
        Check(XmlT4SToText(t4) == text, "a four-state text did not read back to the same text");

    bool b = false;
    if (Refuses(
            {"EConvertError"}, [&] { b = XmlTextToBool(text); }, "XmlTextToBool"))
        Check(XmlTextToBool(XmlBoolToText(b)) == b, "a boolean text did not read back to the same value");
}

void Numbers(const uint8_t* data, size_t size)
{
    if (size >= 1) {
        // The byte is cast unchecked so that numbers beyond the last state reach the writer; it
        // must complete up to T3SNo and raise above it.
        const bool known3 = Refuses(
            {"Exception"}, [&] { XmlT3SToText(T3S(data[0])); }, "XmlT3SToText");
        Check(known3 == (data[0] <= T3SNo),
              "a three-state value outside the states was written, or one inside was not");
        const bool known4 = Refuses(
            {"Exception"}, [&] { XmlT4SToText(T4S(data[0])); }, "XmlT4SToText");
        Check(known4 == (data[0] <= T4SVarious),
              "a four-state value outside the states was written, or one inside was not");
    }
    // Inputs too short for a double have still had their first byte tried as a state.
    if (size < sizeof(double))
        return;
    double d = 0;
    // Copying the bytes avoids a misaligned read and lets any bit pattern through, including NaN
    // and the infinities.
    std::memcpy(&d, data, sizeof d);
    QString written;
    if (!std::isfinite(d)) {
        Check(!Refuses(
                  {"EInvalidOp"}, [&] { XmlFloatToText(d); }, "XmlFloatToText of a non-finite value"),
              "a non-finite value was written");
    } else {
        Refuses(
            {}, [&] { written = XmlFloatToText(d); }, "XmlFloatToText");
        long double back = 0;
        Refuses(
            {}, [&] { back = XmlTextToFloat(written); }, "XmlTextToFloat of our own text");
        // Rounding to 6 significant digits is off by at most half a unit of the sixth digit. That
        // weighs most just above a power of ten: 0.000005 on 1.00000 is 5e-6 of the value. For
        // zero the bound is zero, so it must read back exactly.
        Check(std::fabs(static_cast<long double>(d) - back) <= std::fabs(static_cast<long double>(d)) * 5e-6L,
              "a written float is not the value to 6 significant digits");
        Check(XmlFloatToText(back) == written, "a written float did not read back to the same text");
    }

    // Dates from year 1 to year 9999.
    if (std::isfinite(d) && d >= -693593.0 && d < 2958466.0) {
        // The upper bound is exclusive so that the last day keeps its time of day: 2958465.75 is
        // evening on 31 December 9999 and is tried, 2958466.0 is not.
        Refuses(
            {}, [&] { written = XmlDateTimeToText(d); }, "XmlDateTimeToText");
        TDateTime back = 0;
        Refuses(
            {}, [&] { back = XmlTextToDateTime(written); }, "XmlTextToDateTime of our own text");
        Check(XmlDateTimeToText(back) == written, "a written date did not read back to the same text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 becomes replacement characters, so any input yields a text; passing the size
    // keeps NUL bytes inside it.
    Texts(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    Numbers(data, size);
    return 0;
}
