#pragma once
// Casting a found object to the type a test expects. When the object is missing or of another
// type, the test fails at the caller's line, naming what it found; for widget types a stand-in
// of that type is handed back so the test reports its failure instead of crashing.
#include <QObject>
#include <QString>
#include <QtTest>

#include <source_location>
#include <stdexcept>
#include <type_traits>

template <class T>
T* checkedCast(QObject* object, std::source_location at = std::source_location::current()) {
    if (T* typed = qobject_cast<T*>(object))
        return typed;
    const QString found = object ? QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()), object->objectName())
                                 : QStringLiteral("nothing");
    QTest::qFail(qPrintable(QStringLiteral("expected a %1, found %2").arg(QLatin1String(T::staticMetaObject.className()), found)),
                 at.file_name(), int(at.line()));
    if constexpr (std::is_default_constructible_v<T>) {
        return new T;  // left to the end of the failed run
    } else {
        throw std::logic_error("checkedCast: no object of the expected type");
    }
}
