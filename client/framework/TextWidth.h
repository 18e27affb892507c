#pragma once
#include <QString>

class QLineEdit;

// Text fields hold at most the width of their column counted in GBK bytes (gbk::byteLength:
// a Chinese character counts 2, a character GBK cannot hold 4). Text typed or pasted beyond the
// width is cut as it is entered, so a field always shows what will be stored.
namespace TextWidth {
// Cuts the box's text to `bytes` whenever the user edits it; 0 sets no limit.
void limit(QLineEdit* box, int bytes);
// The declared width of a text column of a table (0 when it cannot be read or is not text).
int ofColumn(const QString& table, const QString& column);
}  // namespace TextWidth
