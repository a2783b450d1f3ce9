// The digits of a double in scientific form, written by the fastest exact
// means the standard library has: to_chars where it takes doubles, printf
// where it does not (the build picks one of the two files).
#pragma once

namespace tolvamere {

// Takes a buffer of 40 bytes or more, a finite non-zero double and a
// precision; writes the double as "d.ddde+XX" (an exponent of two digits or
// more) with `precision` digits after the point, rounded to nearest, or when
// precision is negative with the fewest digits that read back as the same
// double. Returns the end of the text; writes no NUL.
char* scientific_digits(char* first, char* last, double value, int precision);

}  // namespace tolvamere
