// The programs' icons: the application icon compiled in, and command icons from the icon theme
// with a fallback when no theme is installed.
#include "common/AppIcons.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Restores the icon theme settings a test changes.
class ThemeGuard {
public:
    // Copies QIcon's global settings at construction, so a guard has to be declared before the
    // first setter call of its test.
    ThemeGuard()
        : m_paths(QIcon::themeSearchPaths()), m_theme(QIcon::themeName()), m_fallback(QIcon::fallbackThemeName()) {}
    // QVERIFY and QCOMPARE leave the test function by a plain return when they fail. Restoring in
    // the destructor covers that path too, so a failed test does not pass its theme on to the
    // next.
    ~ThemeGuard() {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
        QIcon::setFallbackThemeName(m_fallback);
    }

private:
    QStringList m_paths;
    QString m_theme;
    QString m_fallback;
};

// Sets an environment variable for the length of a scope. A variable that was unset before is
// removed again instead of being left behind as an empty one, hence the separate flag beside the
// old value.
class EnvGuard {
public:
    EnvGuard(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Calls useIconTheme before looking, so it can change QIcon's global settings itself. Tests call
// it ahead of their ThemeGuard, which then records the state left by this call.
bool breezeInstalled() {
    AppIcons::useIconTheme();  // adds the system's icon folders where the platform gives none
    for (const QString& d : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(d).filePath(QStringLiteral("breeze/index.theme"))))
            return true;
    return false;
}

}  // namespace

class TstAppIcons : public QObject {
    Q_OBJECT
private slots:
    void applicationIconIsDrawnAtEverySize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 128})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void applicationIconIsDrawnAtEverySize() {
        QFETCH(int, size);
        const QIcon icon = AppIcons::application();
        QVERIFY(!icon.isNull());
        const QImage img = icon.pixmap(QSize(size, size)).toImage();
        // Checked before the pixel is read: QIcon may hand back a smaller pixmap than asked for,
        // and the read below must stay inside the image. For size 16 it samples column 8, row 12.
        QCOMPARE(img.size(), QSize(size, size));
        // The picture is the teal square: its centre is not transparent.
        QVERIFY(qAlpha(img.pixel(size / 2, size * 3 / 4)) > 0);
    }

    void commandsWithTheme_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("theme");
        QTest::newRow("add") << "btn_Add" << "list-add";
        QTest::newRow("edit") << "btn_Edit" << "document-edit";
        QTest::newRow("delete") << "btn_Delete" << "edit-delete";
        QTest::newRow("view") << "btn_View" << "document-preview";
        QTest::newRow("query") << "btn_Query" << "edit-find";
        QTest::newRow("print") << "btn_Print" << "document-print";
        QTest::newRow("save") << "btn_Save" << "document-save";
        QTest::newRow("exit") << "btn_Exit" << "application-exit";
        QTest::newRow("refresh") << "act_Refresh" << "view-refresh";
        QTest::newRow("export") << "act_Export" << "document-export";
    }
    void commandsWithTheme() {
        QFETCH(QString, button);
        QFETCH(QString, theme);
        if (!breezeInstalled())
            QSKIP("the breeze icon theme is not installed (scripts/setup installs it)");
        ThemeGuard guard;
        // Drops a name set by an earlier call, such as the one inside breezeInstalled, so that the
        // next line has to choose breeze itself.
        QIcon::setThemeName(QString());
        AppIcons::useIconTheme();
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
        QCOMPARE(AppIcons::themeName(button), theme);
        const QIcon icon = AppIcons::command(button);
        QVERIFY(!icon.isNull());
        // An icon taken from the theme carries its theme name, while the style's fallback picture
        // has none. This tells the two apart, which isNull alone cannot.
        QCOMPARE(icon.name(), theme);
    }

    void withoutThemeCommonCommandsFallBackAndOthersShowTheirCaption() {
        ThemeGuard guard;
        // Declared before the two environment guards, so the variables are restored first and the
        // folder is deleted last.
        QTemporaryDir empty;
        // A machine without any icon theme: no icon folders in the data directories either.
        EnvGuard dataDirs("XDG_DATA_DIRS", empty.path());
        EnvGuard dataHome("XDG_DATA_HOME", empty.path());
        QIcon::setThemeSearchPaths({empty.path()});
        QIcon::setThemeName(QString());
        QIcon::setFallbackThemeName(QString());
        AppIcons::useIconTheme();  // finds nothing and changes nothing
        // hicolor is accepted beside the empty name because Qt may report that base theme when no
        // other is set.
        QVERIFY(QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"));
        const QIcon del = AppIcons::command(QStringLiteral("btn_Delete"));
        QVERIFY(!del.isNull());
        QVERIFY(del.name().isEmpty());  // the widget style's own picture
        // Print has a theme name in the table above but no picture of its own without a theme, so
        // the icon is null, just as for an unknown command.
        QVERIFY(AppIcons::command(QStringLiteral("btn_Print")).isNull());
        QVERIFY(AppIcons::command(QStringLiteral("btn_NoSuchCommand")).isNull());
        QVERIFY(AppIcons::themeName(QStringLiteral("btn_NoSuchCommand")).isEmpty());
    }

    void desktopThemeIsKeptWhenInstalled() {
        if (!breezeInstalled())
            QSKIP("the breeze icon theme is not installed");
        ThemeGuard guard;
        // Stands for a desktop that has already chosen a theme: useIconTheme must leave the name
        // alone and still set the fallback.
        QIcon::setThemeName(QStringLiteral("breeze"));
        AppIcons::useIconTheme();
        QCOMPARE(QIcon::themeName(), QStringLiteral("breeze"));
        QCOMPARE(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
    }
};

QTEST_MAIN(TstAppIcons)
#include "tst_appicons.moc"
