// Reads 100,000 rows of a 20-column table through the database layer into memory and compares
// the time with a bare Firebird OO API fetch loop over the same SELECT in the same run.
#include "db/Connection.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Firebird;

namespace {

// Both the bare loop and the db layer run this one text, so the two timings cover the same columns
// in the same order. It must stay plain ASCII, because main converts it with fromLatin1.
const char* kSelect =
    "SELECT AUTOID, CODE, NAME, PY, MEMO, PHONE, ADDRESS, STATUS, SSCD, DEPTID, "
    "DTDATE, MKTIME, MONEY, QTY, PRICE, SEAT, STOP, NOTE1, NOTE2, NOTE3 FROM TBENCH";

// Attaches on its own, and starts the clock only once the attachment and the transaction
// parameters are ready. The time covers transaction start, prepare, cursor, fetches and commit.
// Column values are never decoded, so this is the floor the layer is measured against.
double bareFetch(const QString& path, int& rows) {
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IProvider* prov = master->getDispatcher();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    const QByteArray name = path.toUtf8();
    IAttachment* att = prov->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    IXpbBuilder* tpb = util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    tpb->insertTag(&st, isc_tpb_write);

    QElapsedTimer t;
    t.start();
    ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    // A length of 0 tells Firebird that the SQL text ends at its null byte; 3 is the SQL dialect.
    IStatement* stmt = att->prepare(&st, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    // One buffer, sized from the output metadata, serves the whole loop: each fetch overwrites the
    // row before it.
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
    rows = 0;
    // Errors arrive as exceptions through ThrowStatusWrapper, so the loop ends normally when the
    // cursor has no more rows.
    while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK)
        ++rows;
    rs->close(&st);
    tra->commit(&st);
    // Read after the commit and before the releases below, so teardown and detach stay out of the
    // result.
    const double ms = t.nsecsElapsed() / 1e6;
    meta->release();
    stmt->free(&st);
    dpb->dispose();
    tpb->dispose();
    att->detach(&st);
    st.dispose();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi, which max raises to 1 row.
    const int total = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    db::ConnectionParams p;
    p.database = dir.filePath(QStringLiteral("bench.fdb"));
    p.user = QStringLiteral("SYSDBA");
    db::Connection c;
    qputenv("JY_DB_NO_FORCED_WRITES", "1");
    c.create(p);
    c.execute(QStringLiteral(
        "CREATE TABLE TBENCH (AUTOID NUMERIC(15,0), CODE VARCHAR(60), NAME VARCHAR(400), PY VARCHAR(400), "
        "MEMO VARCHAR(1000), PHONE VARCHAR(100), ADDRESS VARCHAR(400), STATUS VARCHAR(100), SSCD NUMERIC(15,0), "
        "DEPTID NUMERIC(15,0), DTDATE DATE, MKTIME TIMESTAMP, MONEY NUMERIC(15,2), QTY NUMERIC(15,8), "
        "PRICE NUMERIC(15,8), SEAT INTEGER, STOP SMALLINT, NOTE1 VARCHAR(200), NOTE2 VARCHAR(200), NOTE3 VARCHAR(200))"));
    QElapsedTimer fill;
    fill.start();
    c.startTransaction();
    // The INSERT names no columns, so the 20 placeholders and the values below must follow the
    // order of the CREATE TABLE.
    db::Statement ins = c.prepare(QStringLiteral("INSERT INTO TBENCH VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < total; ++i) {
        // The number is padded to at least five digits: i = 42 gives 京A00042. The LL factors keep
        // the products in 64 bits, which matters for larger row counts: i * 12345 leaves the
        // 32-bit range at i = 173,956.
        ins.execute({qint64(i), QStringLiteral("京A%1").arg(i, 5, 10, QChar('0')), QStringLiteral("车辆名称%1").arg(i),
                     QStringLiteral("CLMC%1").arg(i), QStringLiteral("备注：这是一条较长的备注文字，用于测量读取的速度。%1").arg(i),
                     QStringLiteral("0731-8888%1").arg(i % 10000), QStringLiteral("湖南省长沙市某某路%1号").arg(i % 500),
                     QStringLiteral("可用"), qint64(i % 7), qint64(i % 30), QDate(2020, 1, 1).addDays(i % 2000),
                     QDateTime(QDate(2021, 1, 1).addDays(i % 1000), QTime(8, i % 60)),
                     QVariant::fromValue(db::Decimal(i * 37LL, 2)), QVariant::fromValue(db::Decimal(i * 12345LL, 8)),
                     QVariant::fromValue(db::Decimal(7 * 100000000LL + i, 8)), i % 50, i % 2,
                     QStringLiteral("n1-%1").arg(i), QStringLiteral("n2-%1").arg(i), QString()});
    }
    // The readers below use other attachments and see only committed rows, so this has to come
    // before them.
    c.commit();
    std::printf("filled %d rows in %.0f ms (%.0f prepared inserts/s)\n", total, double(fill.elapsed()),
                total * 1000.0 / std::max<qint64>(1, fill.elapsed()));

    // Warm the page cache once, then take the best of three runs of each.
    int rows = 0;
    bareFetch(p.database, rows);
    double bare = 1e300, layer = 1e300;
    for (int round = 0; round < 3; ++round) {
        bare = std::min(bare, bareFetch(p.database, rows));
        db::Connection reader;  // a fresh attachment, as the bare loop uses
        reader.open(p);
        QElapsedTimer t;
        t.start();
        // The reader was opened before the clock started, just as bareFetch attaches before its
        // own.
        db::RowSet r = reader.select(QString::fromLatin1(kSelect));
        layer = std::min(layer, t.nsecsElapsed() / 1e6);
        if (r.rowCount() != rows) {
            std::printf("row counts differ: %d vs %d\n", r.rowCount(), rows);
            return 1;
        }
    }
    std::printf("bare OO API fetch : %8.1f ms  %10.0f rows/s\n", bare, rows * 1000.0 / bare);
    std::printf("db layer into set : %8.1f ms  %10.0f rows/s\n", layer, rows * 1000.0 / layer);
    // With 100 ms bare and 125 ms in the layer this prints 1.25. The goal is only printed; the
    // exit status does not depend on it.
    std::printf("ratio layer/bare  : %.2f (goal <= 1.3)\n", layer / bare);
    c.dropDatabase();
    return 0;
}
