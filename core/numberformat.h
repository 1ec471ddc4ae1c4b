#ifndef NUMBERFORMAT_H
#define NUMBERFORMAT_H

#include <QString>
#include <QtGlobal>

// Numbers from the server or a file are shown and converted only through
// these, so that a hostile value (NaN, 1e308, digits of 2^31) never reaches a
// format precision, an int conversion or an allocation.
namespace NumberFormat {

// The decimals a price may be shown with.
constexpr int kMaxDigits = 10;
// No account holds money, lots or prices this large (doubles no longer keep
// its cents): such a number is shown with an exponent ("1.00e+308"), so
// that a server's absurd figure cannot print hundreds of digits.
constexpr double kMaxFixed = 1e15;

// Digits taken into 0..kMaxDigits.
int displayDigits(int digits);

// A price with the symbol's digits; empty when the value is not finite.
QString price(double value, int digits);
// Money to the cent; empty when not finite.
QString money(double value);
// Money to the cent, or "out of range" when not finite (a sum of figures no
// account holds): for a line of figures, where an empty one would read as a
// word left out.
QString moneyOrOutOfRange(double value);
// Lots with two decimals; empty when not finite.
QString volume(double lots);
// A percentage with two decimals and "%"; empty when not finite.
QString percent(double value);
// Each of them beyond kMaxFixed: the same decimals after an exponent's
// leading digit.

// The nearest whole number, clamped to the int range; 0 for NaN.
int roundToInt(double value);
// The nearest whole number, clamped to the 64-bit range; 0 for NaN.
qint64 roundToInt64(double value);

// Lots as the wire carries them: ten-thousandths of a lot, taken to the
// nearest whole number (0.57 lot is 5700, never 5699).
qint64 volumeToWire(double lots);
// The distance between two prices in points of the given digits, rounded to
// the nearest point; 0 when it cannot be computed.
int points(double from, double to, int digits);

} // namespace NumberFormat

#endif // NUMBERFORMAT_H
