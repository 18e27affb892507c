/*
 * Runs one jy_dbadmin command: run() turns the argument list into Options, hands them to the
 * matching do... function and turns its result or exception into an exit code. The commands that
 * work on a database get their connection parameters from target(); create, upgrade, demo and
 * purge-log then open a Connection of their own, while import passes the parameters on. Errors
 * travel as exceptions, and run() tells a wrong call, a database error and other failures apart by
 * their type. The cipher command needs no database.
 */
#include "dbadmin/AdminTool.h"

#include "dbadmin/BuiltinReports.h"

#include "db/Connection.h"
#include "dbadmin/DemoData.h"
#include "dbadmin/ImportCommand.h"
#include "dbadmin/LogPurge.h"
#include "schema/SchemaScripts.h"
#include "dbadmin/SchemaUpgrader.h"
#include "common/TSecurity.h"
#include "common/Log.h"
#include "common/OperatorContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sodium.h>

#include <optional>
#include <stdexcept>

namespace admintool {

namespace {

// The optional members tell an option that was not given from one given with empty text: an empty
// --password is used as it is, while without --password the environment is asked. positional holds
// what is neither an option nor the value of one; for cipher it holds everything after the
// command.
struct Options {
    QString command;
    QStringList positional;
    QString server;
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<QString> adminPassword;
    std::optional<QString> userPassword;
    bool replace = false;
    std::optional<QString> before;
    int scale = 1;
    ImportOptions import;
};

// A wrong call, as opposed to a command that failed. run() answers it with the usage text and exit
// code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& m) : std::runtime_error(m.toStdString()) {}
};

// Reads the arguments from left to right, so options and positional arguments may be mixed. An
// option given twice keeps its last value, except --map, whose values are collected. Whether the
// positional arguments suit the command is left to target() and the do... functions.
Options parse(const QStringList& args) {
    Options o;
    if (args.isEmpty())
        throw UsageError(QStringLiteral("no command given"));
    o.command = args.first();
    // Takes the next argument as it stands, even one beginning with --, and moves the caller's i
    // onto it, so that the loop does not read the value again as an option.
    auto value = [&](int& i) -> QString {
        if (i + 1 >= args.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(args[i]));
        return args[++i];
    };
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (o.command == QLatin1String("cipher")) {  // the text may look like an option
            o.positional.append(a);
            continue;
        }
        if (a == QLatin1String("--server"))
            o.server = value(i);
        else if (a == QLatin1String("--user"))
            o.user = value(i);
        else if (a == QLatin1String("--password"))
            o.password = value(i);
        else if (a == QLatin1String("--admin-password"))
            o.adminPassword = value(i);
        else if (a == QLatin1String("--user-password"))
            o.userPassword = value(i);
        else if (o.command == QLatin1String("purge-log") && a == QLatin1String("--before"))
            o.before = value(i);
        else if (a == QLatin1String("--replace"))
            o.replace = true;
        else if (o.command == QLatin1String("import") && a == QLatin1String("--kind"))
            o.import.kind = value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--scheme"))
            o.import.scheme = value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--map"))
            o.import.maps << value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--sheet"))
            o.import.sheet = value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--end-column"))
            o.import.endColumn = value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--operator"))
            o.import.operatorName = value(i);
        else if (o.command == QLatin1String("import") && a == QLatin1String("--check"))
            o.import.check = true;
        else if (o.command == QLatin1String("import") &&
                 (a == QLatin1String("--first-row") || a == QLatin1String("--last-row"))) {
            // a refers to the option's own element of args, so it still names the option after
            // value() has moved i on to the number. The lower limits differ: --first-row 0 is
            // refused, --last-row 0 is accepted.
            bool ok = false;
            const int n = value(i).toInt(&ok);
            if (!ok || n < (a == QLatin1String("--first-row") ? 1 : 0))
                throw UsageError(QStringLiteral("%1 takes a whole number").arg(a));
            (a == QLatin1String("--first-row") ? o.import.firstRow : o.import.lastRow) = n;
        }
        else if (a == QLatin1String("--scale")) {
            // toInt gives 0 and sets ok to false for text that is no number, so "x" and "0" end in
            // the same message. At the upper limit of 1000 the demo command makes 20000 vehicles
            // and 30000 staff.
            bool ok = false;
            o.scale = value(i).toInt(&ok);
            if (!ok || o.scale < 1 || o.scale > 1000)
                throw UsageError(QStringLiteral("--scale takes a whole number from 1 to 1000"));
        } else if (a.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unknown option %1").arg(a));
        else
            o.positional.append(a);
    }
    return o;
}

// Builds the connection parameters from the single positional argument. With --server the path is
// not searched for a host; otherwise the path itself decides between a server and the embedded
// engine. A caller with further positional arguments must take them off first, as doImport does.
db::ConnectionParams target(const Options& o) {
    if (o.positional.size() != 1)
        throw UsageError(QStringLiteral("%1 needs exactly one database").arg(o.command));
    db::ConnectionParams p;
    QString path = o.positional.first();
    if (!o.server.isEmpty()) {
        p.server = o.server;
    } else {
        // HOST:PATH or HOST/PORT:PATH, as Firebird writes them (HOST without slashes; a
        // one-letter HOST would be a drive letter).
        static const QRegularExpression re(QStringLiteral(R"(^([^/\\:]{2,}(?:/[0-9]{1,5})?):(.+)$)"));
        // For example, db1/3051:/data/fleet.fdb gives the server db1/3051 and the path
        // /data/fleet.fdb. C:\data\fleet.fdb does not match, since at least two characters have to
        // stand before the colon, and so it stays a local file.
        const auto m = re.match(path);
        if (m.hasMatch()) {
            p.server = m.captured(1);
            path = m.captured(2);
        }
    }
    // A local path is made absolute from the current folder. A path for a server is passed on
    // unchanged, because it belongs to the server's file system, where the current folder of this
    // computer means nothing.
    p.database = p.server.isEmpty() ? QFileInfo(path).absoluteFilePath() : path;
    // An empty user name, whether from --user or from ISC_USER, falls through to SYSDBA. The
    // password below has no such last step: an empty one is passed on.
    p.user = o.user.value_or(qEnvironmentVariable("ISC_USER"));
    if (p.user.isEmpty())
        p.user = QStringLiteral("SYSDBA");
    p.password = o.password.value_or(qEnvironmentVariable("ISC_PASSWORD"));
    // The operation log names this tool (and, for an import, what it did) at this computer.
    p.sessionContext = OperatorContext::variables(o.command == QLatin1String("import") ? QStringLiteral("jy_dbadmin import")
                                                                                       : QStringLiteral("jy_dbadmin"));
    return p;
}

QString where(const db::ConnectionParams& p) {
    return p.connectionString();
}

// passwordHash returns the empty text for an empty password and also when hashing fails. The check
// on the trimmed password tells the two apart; without it a failure would leave ADMIN with an
// empty password.
void setAdminPassword(db::Connection& conn, const QString& password) {
    const QString hash = passwordHash(password);
    if (!password.trimmed().isEmpty() && hash.isEmpty())
        throw std::runtime_error("the password could not be hashed");
    conn.execute(QStringLiteral("UPDATE TUSER SET PWD=? WHERE UPPER(CODE)='ADMIN'"), {hash});
}

// Clears the way, creates the database, then brings in the schema, the report templates and the
// administrator's password. For the embedded engine the file and its folder are checked here
// beforehand. On a server there is no file to look at, so --replace opens the database and drops
// it.
int doCreate(const Options& o, QTextStream& out) {
    const db::ConnectionParams p = target(o);
    const bool embedded = p.server.isEmpty();
    if (embedded && QFileInfo::exists(p.database)) {
        if (!o.replace)
            throw std::runtime_error(QStringLiteral("the database file %1 already exists (use --replace to overwrite it)")
                                         .arg(p.database).toStdString());
        if (!QFile::remove(p.database))
            throw std::runtime_error(QStringLiteral("cannot remove %1").arg(p.database).toStdString());
    }
    if (embedded) {
        const QFileInfo dir(QFileInfo(p.database).absolutePath());
        if (!dir.isDir())
            throw std::runtime_error(QStringLiteral("the folder %1 does not exist").arg(dir.filePath()).toStdString());
    }
    db::Connection conn;
    if (!embedded && o.replace) {
        try {
            conn.open(p);
            conn.dropDatabase();
            out << "dropped " << where(p) << Qt::endl;
        } catch (const db::DbError& e) {
            Log::dbFailure(lcBackup(), e);
            conn.close();  // nothing to replace
        }
    }
    QElapsedTimer timer;
    timer.start();
    conn.create(p);
    // The try begins after create(). When create() itself throws, nothing is dropped, so a
    // database that already stood there is not mistaken for a half-built one. Further building
    // steps belong inside this block.
    try {
        SchemaUpgrader up(conn);
        up.apply(schema::scripts());
        installBuiltinReports(conn);
        for (const QString& w : up.warnings())
            out << "warning: " << w << Qt::endl;
        if (o.adminPassword)
            setAdminPassword(conn, *o.adminPassword);
    } catch (...) {
        // Leave no half-built database behind.
        try {
            conn.dropDatabase();
        } catch (const db::DbError& e) {
            Log::dbFailure(lcBackup(), e);
        }
        // Rethrows the error that stopped the building. A drop that failed was handled inside its
        // own catch, so it does not take the place of this error.
        throw;
    }
    out << "created " << where(p) << " in " << timer.elapsed() << " ms" << Qt::endl;
    return Ok;
}

// Applies the schema scripts and then the report templates, and adds up both counts; a sum of 0 is
// reported as up to date. Warnings from the upgrader make the exit code 1, even though the changes
// are still counted and reported.
int doUpgrade(const Options& o, QTextStream& out) {
    const db::ConnectionParams p = target(o);
    db::Connection conn;
    conn.open(p);
    SchemaUpgrader up(conn, [&](const QString& line) { out << "  " << line << Qt::endl; });
    int changes = up.apply(schema::scripts());
    // Comes after the schema scripts because it needs the table TREPORT to be there. The line is
    // printed for a count other than 0.
    if (const int reports = installBuiltinReports(conn)) {
        out << "  " << reports << " built-in report template(s) added or updated" << Qt::endl;
        changes += reports;
    }
    if (changes == 0)
        out << where(p) << " is up to date" << Qt::endl;
    else
        out << "upgraded " << where(p) << ": " << changes << " change(s)" << Qt::endl;
    return up.warnings().isEmpty() ? Ok : Failed;
}

int doDemo(const Options& o, QTextStream& out) {
    const db::ConnectionParams p = target(o);
    db::Connection conn;
    conn.open(p);
    DemoData::Options d;
    d.scale = o.scale;
    // Without --user-password the hash in d keeps its default. A password of blanks gives an empty
    // hash, which is accepted; an empty hash for other passwords means that hashing failed.
    if (o.userPassword) {
        d.userPasswordHash = passwordHash(*o.userPassword);
        if (!o.userPassword->trimmed().isEmpty() && d.userPasswordHash.isEmpty())
            throw std::runtime_error("the password could not be hashed");
    }
    d.log = [&](const QString& line) { out << "  " << line << Qt::endl; };
    QElapsedTimer timer;
    timer.start();
    const DemoData::Counts c = DemoData::fill(conn, d);
    out << "demo data in " << where(p) << ": " << c.vehicles << " vehicles, " << c.staff << " staff, " << c.requests
        << " requests, " << c.trips << " trips, " << c.operatingRecords << " operating records (" << timer.elapsed()
        << " ms)" << Qt::endl;
    return Ok;
}

int doCipher(const Options& o, QTextStream& out) {
    if (o.positional.size() != 2 || (o.positional[0] != QLatin1String("encrypt") && o.positional[0] != QLatin1String("decrypt")))
        throw UsageError(QStringLiteral("use: cipher encrypt TEXT | cipher decrypt LETTERS"));
    TSecurity sec;
    if (o.positional[0] == QLatin1String("encrypt")) {
        out << sec.Encrypt(o.positional[1]) << Qt::endl;
        return Ok;
    }
    // The pattern also accepts the empty text. Other characters are refused here, before Decrypt
    // gets to see them.
    static const QRegularExpression letters(QStringLiteral("^[A-Z]*$"));
    if (!letters.match(o.positional[1]).hasMatch())
        throw UsageError(QStringLiteral("an enciphered text consists of the capital letters A to Z only"));
    out << sec.Decrypt(o.positional[1]) << Qt::endl;
    return Ok;
}

// Finds the cut-off date, then lets LogPurge delete what is older. --before wins over the
// retention kept in the database. Without --before, a retention of 0 or less deletes nothing and
// still ends with exit code 0. A wrongly written date is refused before a connection is opened.
int doPurgeLog(const Options& o, QTextStream& out) {
    std::optional<QDate> before;
    if (o.before) {
        const QDate d = QDate::fromString(o.before->trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            throw UsageError(QStringLiteral("--before takes a date written yyyy-mm-dd"));
        before = d;
    }
    const db::ConnectionParams p = target(o);
    db::Connection conn;
    conn.open(p);
    LogPurge purge(conn);
    if (!before) {
        const int months = purge.retentionMonths();
        if (months <= 0) {
            out << "the operation log of " << where(p) << " keeps every entry (no retention set)" << Qt::endl;
            return Ok;
        }
        // In 2024 the limit below is 2023 * 12 = 24276 months: exactly that many lead back into
        // the year 1, and more of them could leave the range.
        const QDate today = conn.serverNow().date();
        // Months reaching back before the year 1, the first the database holds, keep every entry.
        if (months > (today.year() - 1) * 12) {
            out << "the operation log of " << where(p) << " keeps every entry (" << months << " months)" << Qt::endl;
            return Ok;
        }
        // addMonths keeps the day where the month has it and otherwise takes the month's last day:
        // one month before 31 March is 28 or 29 February.
        before = today.addMonths(-months);
    }
    QElapsedTimer timer;
    timer.start();
    const qint64 n = purge.before(*before, [&](qint64 done) { out << "  " << done << " entries deleted" << Qt::endl; });
    out << "deleted " << n << " operation log entries older than " << before->toString(Qt::ISODate) << " from "
        << where(p) << " in " << timer.elapsed() << " ms" << Qt::endl;
    return Ok;
}

// Takes its own copy of the options because it removes the file name from positional. That has to
// happen before the call of target(), which accepts exactly one positional argument, the database.
int doImport(Options o, QTextStream& out, QTextStream& err) {
    if (o.positional.size() != 2)
        throw UsageError(QStringLiteral("import needs a database and a file"));
    o.import.file = o.positional.takeLast();
    return runImport(target(o), o.import, out, err);
}

}  // namespace

QString usage() {
    return QStringLiteral(
        "usage: jy_dbadmin COMMAND ...\n"
        "  create  [--server HOST] DATABASE [--replace] [--admin-password P]\n"
        "          create a database with every table, rule, function, index and the rights catalogue\n"
        "  upgrade [--server HOST] DATABASE\n"
        "          add what an older database lacks; safe to run again\n"
        "  demo    [--server HOST] DATABASE [--scale N] [--user-password P]\n"
        "          fill an empty database with demo data (N multiplies it)\n"
        "  import  [--server HOST] DATABASE --kind KIND (--scheme NAME | --map LABEL=EXPR ...)\n"
        "          [--sheet N|NAME] [--first-row N] [--last-row N] [--end-column C] [--operator NAME] [--check] FILE\n"
        "          import the rows of a workbook (.xls, .xlsx, .csv) as the import windows do; KIND is one of\n"
        "          vehicle staff dictionary request fuel fee inspection insurance maintenance income;\n"
        "          exit 0 when the file was read to its end, 1 when a row failed (earlier rows are kept);\n"
        "          --check reads and checks every row, lists every row that would fail, writes nothing\n"
        "  purge-log [--server HOST] DATABASE [--before YYYY-MM-DD]\n"
        "          delete operation log entries older than the date (without --before: older than the\n"
        "          months the system parameters keep; nothing when they keep everything), in short batches\n"
        "  cipher  encrypt TEXT | decrypt LETTERS\n"
        "          the settings cipher of Config.ini\n"
        "DATABASE is a file (embedded engine), or HOST:PATH or HOST/PORT:PATH on a Firebird server.\n"
        "Connection options: --user U --password P; otherwise ISC_USER / ISC_PASSWORD, user SYSDBA.\n"
        "The administrator ADMIN starts with the empty password unless --admin-password is given.\n");
}

// Trimming and upper case come before hashing, so a check of a typed password has to treat it in
// the same way. The salt makes two hashes of one password differ: they have to be checked with
// libsodium's verify function, not compared as text.
QString passwordHash(const QString& password) {
    const QByteArray plain = password.trimmed().toUpper().toUtf8();
    if (plain.isEmpty())
        return QString();
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up and a
    // negative value when it fails.
    if (sodium_init() < 0)
        return QString();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // The hash is ASCII text with a closing zero, so it is read up to that zero and not for the
    // full length of the buffer.
    return QString::fromLatin1(out);
}

// Errors derived from std::exception end here as an exit code. UsageError has to be caught before
// std::exception, its base, or a wrong call would end with exit code 1 and without the usage text.
int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    try {
        const Options o = parse(args);
        if (o.command == QLatin1String("create"))
            return doCreate(o, out);
        if (o.command == QLatin1String("upgrade"))
            return doUpgrade(o, out);
        if (o.command == QLatin1String("demo"))
            return doDemo(o, out);
        if (o.command == QLatin1String("cipher"))
            return doCipher(o, out);
        if (o.command == QLatin1String("import"))
            return doImport(o, out, err);
        if (o.command == QLatin1String("purge-log"))
            return doPurgeLog(o, out);
        // --help arrives here as a command, because parse() takes the first argument as the
        // command whatever it looks like. Help that was asked for goes to out with exit code 0;
        // after a wrong call the same text goes to err.
        if (o.command == QLatin1String("help") || o.command == QLatin1String("--help")) {
            out << usage();
            return Ok;
        }
        throw UsageError(QStringLiteral("unknown command %1").arg(o.command));
    } catch (const UsageError& e) {
        err << "jy_dbadmin: " << QString::fromStdString(e.what()) << Qt::endl << usage();
        return Usage;
    } catch (const db::DbError& e) {
        Log::dbFailure(lcBackup(), e);
        err << "jy_dbadmin: " << e.message() << Qt::endl;
        return Failed;
    } catch (const std::exception& e) {
        err << "jy_dbadmin: " << QString::fromStdString(e.what()) << Qt::endl;
        return Failed;
    }
}

}  // namespace admintool
