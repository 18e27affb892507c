#pragma once
#include <QString>

// The pinyin initials of a name, as stored in the PY (mnemonic) columns: the text is trimmed,
// each Chinese character becomes the first letter of its pinyin reading, full-width letters and
// digits become their ASCII forms, ASCII letters, digits and the brackets ( ) [ ] are kept, every
// other character is dropped, and the result is upper case. "北京Benz车队" gives "BJBENZCD".
//
// The readings come from the Unicode Han database (kMandarin, the reading in most common use;
// a few characters take their reading in names, e.g. 长 C, 曾 Z). A character without a
// Mandarin reading there is dropped.
QString PinyinInitials(const QString& text);
