/*
 * Runs the tour program once into a temporary folder and checks what it left there. initTestCase()
 * parses index.html into m_entries, and the test slots work from that list, the picture files and
 * the window registry, so they depend on it having passed. The entries are read from the data
 * attributes that ContactSheet::write() puts on each shot, so that markup and the expression here
 * have to change together.
 */
#include "client/shell/ShellWindows.h"
#include "client/framework/WindowRegistry.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// jy_tour run into an empty folder: its contact sheet lists every registered window with a
// picture that shows something, the main window at its size, editors and report previews.
class TestTour : public QObject {
    Q_OBJECT
    struct Entry {
        QString cls, mode, file, error;
    };
    QTemporaryDir m_out;
    QList<Entry> m_entries;

    static QString unescape(QString s) {
        // The ampersand is decoded last. The text "&lt;" is stored as "&amp;lt;"; decoding the
        // ampersand first would turn it into "<" instead of giving the text back.
        return s.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    }
    QList<Entry> entriesOf(const QString& cls) const {
        QList<Entry> found;
        for (const Entry& e : m_entries)
            if (e.cls == cls)
                found << e;
        return found;
    }
    // Distinct colours inside the picture, leaving out a frame of `margin` pixels (a blank
    // window with a border still counts one).
    static int innerColours(const QImage& img, int margin, int enough) {
        QSet<QRgb> seen;
        // A picture no wider or higher than twice the margin has no inner pixels and gives 0.
        for (int y = margin; y < img.height() - margin; ++y)
            for (int x = margin; x < img.width() - margin; ++x) {
                seen.insert(img.pixel(x, y));
                // The scan stops once the answer is known: with enough = 2 it ends at the first
                // pixel that differs from the ones before.
                if (seen.size() >= enough)
                    return int(seen.size());
            }
        return int(seen.size());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_out.isValid());
        QProcess tour;
        // Error output is merged in so that the failure message below shows it too.
        tour.setProcessChannelMode(QProcess::MergedChannels);
        tour.start(QStringLiteral(JY_TOUR_EXE), {m_out.path()});
        QVERIFY2(tour.waitForStarted(), JY_TOUR_EXE);
        // -1 waits without a time limit, since a whole tour takes far longer than the default 30
        // seconds allow for.
        QVERIFY(tour.waitForFinished(-1));
        const QByteArray output = tour.readAll();
        QVERIFY2(tour.exitStatus() == QProcess::NormalExit && tour.exitCode() == 0, output.constData());

        QFile f(QDir(m_out.path()).filePath("index.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // Attribute order and spacing must match the sheet exactly. Stopping at the next quote is
        // enough because quotes inside a value are written as entities.
        static const QRegularExpression shot(
            "<div class=\"shot\" data-class=\"([^\"]*)\" data-mode=\"([^\"]*)\" data-file=\"([^\"]*)\" data-error=\"([^\"]*)\">");
        for (auto it = shot.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            m_entries << Entry{unescape(m.captured(1)), unescape(m.captured(2)), unescape(m.captured(3)), unescape(m.captured(4))};
        }
        // With no entries the loop over the pictures would pass without having checked one.
        QVERIFY(!m_entries.isEmpty());
    }

    void everyRegisteredWindowHasAPicture() {
        // The tour ran in a process of its own, so this process has to fill its registry itself.
        registerClientWindows();
        const QStringList classes = Windows::registeredClasses();
        QVERIFY(classes.size() > 10);
        QStringList missing;
        for (const QString& cls : classes) {
            bool pictured = false;
            QStringList why;
            for (const Entry& e : entriesOf(cls)) {
                // One picture in any mode is enough; the errors of the other modes are reported
                // only when there is none.
                pictured = pictured || !e.file.isEmpty();
                if (!e.error.isEmpty())
                    why << e.mode + ": " + e.error;
            }
            if (!pictured)
                missing << cls + (why.isEmpty() ? QString(" (not listed)") : " (" + why.join("; ") + ")");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join("\n")));
    }

    void shellWindowsArePictured_data() {
        QTest::addColumn<QString>("cls");
        for (const char* c : {"Tfm_Login", "Tfm_Connet", "Tfm_MainNew", "Tfm_SysSet", "Tfm_ChangePWD", "Tfm_About"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void shellWindowsArePictured() {
        QFETCH(QString, cls);
        bool pictured = false;
        for (const Entry& e : entriesOf(cls))
            pictured = pictured || !e.file.isEmpty();
        QVERIFY(pictured);
    }

    void mainWindowAtItsSize() {
        const QList<Entry> main = entriesOf("Tfm_MainNew");
        QVERIFY(!main.isEmpty());
        // The group menu pictures carry the same class. The sheet keeps the order of adding, so
        // the first entry is the one taken right after sign-in.
        const QImage img(QDir(m_out.path()).filePath(main.first().file));
        QCOMPARE(img.size(), QSize(1600, 1000));
    }

    void listsShowEditorsAndPreviews() {
        // Edit mode on the first row, add mode and the report preview each give a picture of a
        // window other than the list itself.
        int edits = 0, adds = 0, previews = 0;
        for (const Entry& e : m_entries) {
            if (e.file.isEmpty())
                continue;
            // The prefixes are the start of the mode texts the tour writes, such as "编辑 第1行 (…)",
            // and the class is that of the dialog that really opened.
            if (e.mode.startsWith(QStringLiteral("编辑")) && e.cls.endsWith("Edit"))
                ++edits;
            if (e.mode.startsWith(QStringLiteral("添加")) && e.cls.endsWith("Edit"))
                ++adds;
            if (e.mode.startsWith(QStringLiteral("打印预览")) && e.cls == "report::PreviewDialog")
                ++previews;
        }
        QVERIFY(edits > 5);
        QVERIFY(adds > 5);
        QVERIFY(previews > 5);
    }

    void picturesExistAndAreNotBlank() {
        const QDir dir(m_out.path());
        QStringList bad;
        for (const Entry& e : m_entries) {
            if (e.file.isEmpty())
                continue;
            // A file that exists but cannot be decoded also gives a null image and is reported as
            // missing.
            const QImage img(dir.filePath(e.file));
            if (img.isNull())
                bad << e.file + " missing";
            else if (img.width() < 60 || img.height() < 40)
                bad << e.file + " too small";
            else if (innerColours(img, 6, 2) < 2)
                bad << e.file + " blank";
            // Tested apart from the chain above, so one entry can report both a bad picture and an
            // absent thumbnail.
            if (!QFile::exists(dir.filePath("thumb/" + e.file)))
                bad << e.file + " without thumbnail";
        }
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join("\n")));
    }
};

QTEST_MAIN(TestTour)
#include "tst_tour.moc"
