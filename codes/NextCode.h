#pragma once
#include <QString>

// The code that follows `code`, used to propose the code of a new record from the last one
// saved. Working from the last character towards the first: "-" is skipped; a digit, lower-case
// or upper-case letter that is not the last of its kind goes up by one and the work stops;
// "9", "z" and "Z" wrap to "0", "a" and "A" and carry one place to the left; any other character
// ends the work with an empty result unless a carry is pending, in which case it is skipped.
// When every place carried, "1", "a" or "A" is put in front according to the new first
// character ("0", "a", "A"); with any other first character the result is empty.
//   01 → 02, A09 → A10, Z9 → AA0, 99 → 100, zz → aaa, B-9 → C-0, 12# → "" , "" → "".
// An empty result means there is no successor: the user types the code.
QString NextCode(const QString& code);
