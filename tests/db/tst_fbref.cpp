// The holder of Firebird interfaces: every reference is let go of exactly once, whichever way
// its object ends.
#include "db/FbRef.h"

#include <QtTest>

#include <stdexcept>

namespace {

// Kept outside Fake so that the totals can still be read after the holder has ended.
struct Counts {
    int released = 0;
    int disposed = 0;
};

// Stands in for a reference-counted interface (release) and a builder (dispose).
struct Fake {
    // Not owned. Both fakes of a test point to the same Counts, so released is the total over the
    // two objects.
    Counts* counts;
    void release() { ++counts->released; }
    void dispose() { ++counts->disposed; }
    // A successful end does not count as a release, which is why the row "ended by the engine"
    // expects 0.
    void end(bool fails) {
        if (fails)
            throw std::runtime_error("the engine refused");
    }
};

}  // namespace

class TstFbRef : public QObject {
    Q_OBJECT
private slots:
    void endsOfAReference_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("released");
        QTest::newRow("goes out of scope") << "scope" << 1;
        QTest::newRow("reset") << "reset" << 1;
        // One release for a when b takes its place, and one for b at the end of the block.
        QTest::newRow("reset to another") << "replace" << 2;
        QTest::newRow("moved to another holder") << "move" << 1;
        // The assignment lets go of b, the end of other lets go of a, and the emptied ref adds
        // nothing: 2 in all.
        QTest::newRow("move-assigned over a held one") << "move-assign" << 2;
        QTest::newRow("taken by a caller") << "take" << 0;
        QTest::newRow("ended by the engine") << "finish" << 0;
        QTest::newRow("the ending call fails") << "finish-fails" << 1;
        QTest::newRow("finish on an empty holder") << "finish-empty" << 0;
    }
    void endsOfAReference() {
        QFETCH(QString, how);
        QFETCH(int, released);
        Counts counts;
        Fake a{&counts};
        Fake b{&counts};
        {
            // The holder lives in an inner block so that its destructor has run before the counts
            // are compared below.
            db::FbRef<Fake> ref(&a);
            if (how == QLatin1String("reset")) {
                ref.reset();
                QVERIFY(!ref);
            } else if (how == QLatin1String("replace")) {
                ref.reset(&b);
                QCOMPARE(ref.get(), &b);
            } else if (how == QLatin1String("move")) {
                db::FbRef<Fake> other(std::move(ref));
                QVERIFY(!ref);
                QCOMPARE(other.get(), &a);
            } else if (how == QLatin1String("move-assign")) {
                db::FbRef<Fake> other(&b);
                other = std::move(ref);
                QCOMPARE(other.get(), &a);
            } else if (how == QLatin1String("take")) {
                QCOMPARE(ref.take(), &a);
                QVERIFY(!ref);
            } else if (how == QLatin1String("finish")) {
                bool called = false;
                ref.finish([&](Fake* f) {
                    called = true;
                    f->end(false);
                });
                QVERIFY(called);
                QVERIFY(!ref);
            } else if (how == QLatin1String("finish-fails")) {
                bool thrown = false;
                // finish has to let the exception through and keep the pointer. Had it emptied the
                // holder first, the reference would be lost and the expected single release would
                // not come.
                try {
                    ref.finish([](Fake* f) { f->end(true); });
                } catch (const std::runtime_error&) {
                    thrown = true;
                }
                QVERIFY(thrown);
                QCOMPARE(ref.get(), &a);  // still held: released when the holder goes
            } else if (how == QLatin1String("finish-empty")) {
                ref.reset();
                // The reset above has already released a. Starting again from zero leaves just
                // what finish and the destructor do with an empty holder.
                counts.released = 0;
                bool called = false;
                ref.finish([&](Fake*) { called = true; });
                QVERIFY(!called);
            }
        }
        QCOMPARE(counts.released, released);
        QCOMPARE(counts.disposed, 0);
    }

    void buildersAreDisposedNotReleased() {
        Counts counts;
        Fake builder{&counts};
        { db::FbBuilder<Fake> b(&builder); }
        // FbBuilder differs from FbRef in how it lets go: one dispose at the end of its scope and
        // no release.
        QCOMPARE(counts.disposed, 1);
        QCOMPARE(counts.released, 0);
    }
};

QTEST_GUILESS_MAIN(TstFbRef)
#include "tst_fbref.moc"
