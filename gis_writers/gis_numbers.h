#pragma once

#include <string>

namespace tarvelin {

// Numbers as GIS tools write them into text formats, independent of the locale. Every value is
// finite: the writers are never given another.

// Rounded to `decimals` decimals, then without the trailing zeros but one after the point:
// 22.5 is "22.5", 2 is "2.0", -0.0 is "-0.0". A GPX file's coordinates and reals (15).
void AppendTrimmedFixed(std::string& out, double value, int decimals);
// Rounded to `decimals` decimals, every one of them written: 2 is "2.000". A GPX file's bounds.
void AppendFixed(std::string& out, double value, int decimals);
// The shortest of up to 15 significant digits, with an exponent where printf's %g gives one:
// 0.00001 is "1e-05". A real field's value as text.
void AppendShortReal(std::string& out, double value);
// A point's two coordinates with `separator` between them, as KML and CSV files hold them:
// both in plain decimals where both are whole numbers that fit 32 bits ("100,-15"), or else
// each with every digit it needs (17 significant digits, or 17 decimals below 1, the trailing
// zeros dropped) and ".0" after a whole one without a sign ("2147483648.0,1.0",
// "-2147483649,1.5", "0.00001,-0.0"), with an exponent from 1e17 ("1.5E+20").
void AppendCoordinatePair(std::string& out, double x, double y, char separator);

}  // namespace tarvelin
