// jy_tour OUTDIR: opens every registered window of the client on a fresh demo database and
// writes a contact sheet of screenshots (OUTDIR/index.html). A development tool: built with
// the client, never installed.

#include "common/AppIcons.h"
#include "common/StandardTexts.h"
#include "tour/ContactSheet.h"
#include "client/shell/MainCommands.h"
#include "client/shell/ReportPrinting.h"
#include "client/shell/ShellWindows.h"
#include "tour/Tour.h"
#include "tour/TourFolder.h"
#include "client/framework/WindowRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <unistd.h>

namespace {
// The Chinese captions need a font with CJK glyphs (Debian: fonts-wqy-zenhei). The default
// font keeps its family, as on a desktop: fontconfig takes the missing glyphs from a CJK font.
// Only when none is installed is there nothing to fall back on.
bool cjkFontInstalled() {
    return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

// The offscreen platform warns on every dialog that it cannot pass size hints on; that says
// nothing about the windows.
QtMessageHandler g_previousHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The home page's charts run in Qt WebEngine; a tour run by root (containers, CI) has no
    // sandbox for its renderer.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_previousHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    StandardTexts::install(app);  // Qt's own dialogs and buttons in Chinese
    QApplication::setApplicationName(QStringLiteral("jy_tour"));
    QApplication::setWindowIcon(AppIcons::application());
    AppIcons::useIconTheme();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Opens every registered window of the client on a demo database "
                                                 "and writes a contact sheet of screenshots to OUTDIR/index.html."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("folder for the pictures and index.html"));
    const QCommandLineOption copyOpt(QStringLiteral("database"),
                                     QStringLiteral("copy this demo database instead of making a new one"),
                                     QStringLiteral("FILE"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("visit only these window classes"),
                                     QStringLiteral("CLASS,CLASS…"));
    cli.addOption(copyOpt);
    cli.addOption(onlyOpt);
    cli.process(app);
    if (cli.positionalArguments().size() != 1) {
        err << cli.helpText();
        return 2;
    }
    const QString outDir = QDir(cli.positionalArguments().first()).absolutePath();
    if (!QDir().mkpath(outDir)) {
        err << "cannot create " << outDir << Qt::endl;
        return 1;
    }

    QElapsedTimer total;
    total.start();
    QStringList notes;
    notes << QStringLiteral("生成时间 %1, 平台 %2")
                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QApplication::platformName());
    notes << QStringLiteral("界面字体 %1 %2pt").arg(QApplication::font().family()).arg(QApplication::font().pointSizeF());
    if (!cjkFontInstalled()) {
        notes << QStringLiteral("警告: 没有中文字体 (fonts-wqy-zenhei), 中文显示不出来");
        err << "warning: no Chinese font installed (install fonts-wqy-zenhei)" << Qt::endl;
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        err << "cannot create a temporary folder" << Qt::endl;
        return 1;
    }
    TourFolder folder(work.path());
    folder.use();
    out << "[tour] making the demo database" << Qt::endl;
    QElapsedTimer step;
    step.start();
    if (!folder.prepare(cli.value(copyOpt), err))
        return 1;
    notes << QStringLiteral("演示数据库准备用时 %1 秒").arg(step.elapsed() / 1000.0, 0, 'f', 1);

    registerClientWindows();
    installReportPrinting();
    QStringList only;
    for (const QString& c : cli.values(onlyOpt))
        only << c.split(u',', Qt::SkipEmptyParts);

    ContactSheet sheet(outDir);
    sheet.setNotes(notes);
    out << "[tour] visiting the windows" << Qt::endl;
    step.restart();
    bool ok = false;
    {
        Tour tour(sheet, folder.iniPath(), only);
        ok = tour.run();
    }
    int failed = 0;
    for (const Shot& s : sheet.shots())
        if (s.file.isEmpty())
            ++failed;
    const QString summary = QStringLiteral("登记的窗口类 %1 个; 图片 %2 张, 没打开的 %3 个; 走遍窗口用时 %4 秒, 总用时 %5 秒")
                 .arg(Windows::registeredClasses().size())
                 .arg(int(sheet.shots().size()) - failed)
                 .arg(failed)
                 .arg(step.elapsed() / 1000.0, 0, 'f', 1)
                 .arg(total.elapsed() / 1000.0, 0, 'f', 1);
    notes << summary;
    QStringList unregistered;
    for (const MainCommand& c : MainCommands::all())
        if (c.kind != MainCommand::Action && !Windows::isAvailable(c.className))
            unregistered << c.caption + QStringLiteral(" (") + c.className + u')';
    if (!unregistered.isEmpty())
        notes << QStringLiteral("主窗口命令中尚无窗口的: ") + unregistered.join(QStringLiteral(", "));
    sheet.setNotes(notes);
    sheet.write();
    for (const Shot& s : sheet.shots())
        if (s.file.isEmpty())
            out << "[tour] no picture: " << s.className << " " << s.mode << ": " << s.error << Qt::endl;
    out << "[tour] " << summary << Qt::endl;
    out << "[tour] " << QDir(outDir).filePath(QStringLiteral("index.html")) << Qt::endl;
    return ok ? 0 : 1;
}
