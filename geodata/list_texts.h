#pragma once

#include <array>
#include <string>
#include <string_view>

#include "point_list/point_list.h"

namespace tarvelin::geodata {

// A slot's text as it is stored in a field. Readers trim spaces (DBF, XML) and some turn an
// empty text into a null, so a text that is empty, begins or ends with a space or a tab, or
// begins with a double quote, "[" or "{" (which a GeoJSON writer would take for JSON) is stored
// between double quotes; any other text as it is. With
// `typedByReader` (a reader that makes a field of numbers-only texts a number field, so "00"
// would come back as "0") every text but a number that reads back as itself gets the quotes.
std::string StoredText(std::string_view text, bool typedByReader = false);
// Whether StoredText adds the quotes.
bool NeedsQuotes(std::string_view text, bool typedByReader);

// Turns a stored text back into the slot's text: the inverse of StoredText. A text between
// double quotes is taken without them, whoever wrote it.
void ToSlotText(std::string& stored);

// Whether the coordinate `text` comes back from the geometry alone: it is the shortest text of
// its number, in plain decimals with at most 15 significant digits and 15 decimals, which
// every writer keeps. Other coordinates need their text stored beside the geometry.
bool GeometryGivesBack(std::string_view text);

// Whether `text` is a coordinate's text that an export stores: a number the jobs read whole,
// perhaps with an exponent, a sign or spaces and tabs around it ("1e2", " 1.5 "). Anything
// after the number ("51.5junk") is not.
bool IsNumberText(std::string_view text);

// Whether a coordinate read back as `coordinate` still lies where the exported `value` said:
// within a billionth of a degree (and a few units in the last place of large values), or, for
// a `longitude`, the same after reducing `value` to -180..180 as KML and GPX hold it.
bool LiesAt(double value, double coordinate, bool longitude);

// `longitude` reduced to -180..180, as KML and GPX must hold it.
double WrappedLongitude(double longitude);

}  // namespace tarvelin::geodata
