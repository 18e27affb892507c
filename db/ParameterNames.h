#pragma once
// The column each '?' of a statement stands for, read from the statement's text, so that an
// error about a parameter can name the column the user knows ("TCAR.CODE") rather than a
// position. Recognised: INSERT INTO T (A, B) VALUES (?, ?), "A = ?" and the other comparisons
// (<>, <, >, <=, >=, LIKE, CONTAINING, STARTING [WITH]) as in SET and WHERE. Other parameters
// get an empty name.

#include <QString>
#include <QStringList>

namespace db {

QStringList parameterNames(const QString& sql);

}  // namespace db
