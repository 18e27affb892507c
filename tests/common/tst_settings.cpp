#include "common/ConnectSettings.h"
#include "common/Gbk.h"
#include "common/IniFile.h"
#include "common/TSecurity.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Config.ini and the settings cipher.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A file the test cannot write or read fails the test at the caller's step.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
        return path;
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            QTest::qFail(qPrintable(QStringLiteral("cannot read ") + path), __FILE__, __LINE__);
        return f.readAll();
    }

private slots:
    // Where an installed program keeps Config.ini: the machine folder when it runs from
    // PREFIX/bin beside PREFIX/share/jy-clgl and has no Config.ini of its own.
    void machineFolder_data() {
        QTest::addColumn<bool>("binFolder");
        QTest::addColumn<bool>("shareFolder");
        QTest::addColumn<bool>("ownConfig");
        QTest::addColumn<bool>("machineExists");
        QTest::addColumn<bool>("usesMachine");
        QTest::newRow("installed") << true << true << false << true << true;
        QTest::newRow("installed, Config.ini beside the program") << true << true << true << true << false;
        QTest::newRow("installed, no machine folder made") << true << true << false << false << false;
        QTest::newRow("a bin folder without the shared data") << true << false << false << true << false;
        QTest::newRow("build folder") << false << true << false << true << false;
    }
    void machineFolder() {
        QFETCH(bool, binFolder);
        QFETCH(bool, shareFolder);
        QFETCH(bool, ownConfig);
        QFETCH(bool, machineExists);
        QFETCH(bool, usesMachine);
        QTemporaryDir tmp;
        QDir root(tmp.path());
        const QString app = root.filePath(binFolder ? QStringLiteral("usr/bin") : QStringLiteral("usr/build"));
        QVERIFY(root.mkpath(app));
        if (shareFolder)
            QVERIFY(root.mkpath(QStringLiteral("usr/share/jy-clgl")));
        if (ownConfig) {
            QFile f(QDir(app).filePath(QStringLiteral("Config.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString machine = root.filePath(QStringLiteral("var/lib/jy-clgl"));
        if (machineExists)
            QVERIFY(root.mkpath(machine));
        const QByteArray old = qgetenv("JY_MACHINE_DIR");
        qputenv("JY_MACHINE_DIR", machine.toLocal8Bit());
        const QString got = IniFile::machineDir(app);
        if (old.isEmpty())
            qunsetenv("JY_MACHINE_DIR");
        else
            qputenv("JY_MACHINE_DIR", old);
        QCOMPARE(got, usesMachine ? machine : QString());
    }

    void cipherKnownProperties() {
        TSecurity s;
        QCOMPARE(s.Encrypt(QString()), QString());
        QCOMPARE(s.Decrypt(QString()), QString());
        // Same text, same letters (no random element).
        QCOMPARE(s.Encrypt(QStringLiteral("123456")), s.Encrypt(QStringLiteral("123456")));
        QVERIFY(s.Encrypt(QStringLiteral("123456")) != s.Encrypt(QStringLiteral("123457")));
    }

    // Fixed pairs worked out from the algorithm with the three constants, not by calling the
    // cipher: they prove that Config.ini files written by any program of the system stay
    // readable. The first by hand: k = 0x4A73, high byte 74; 'a' (97) XOR 74 = 43 = 1*26 + 17,
    // the letters "B" and "R".
    void cipherKnownAnswers_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("letters");
        QTest::newRow("a") << QByteArray("a") << "BR";
        QTest::newRow("abc") << QByteArray("abc") << "BRCAAN";
        QTest::newRow("123456") << QByteArray("123456") << "ETIWJVGLAHFZ";
        QTest::newRow("ADMIN") << QByteArray("ADMIN") << "ALGZJVEHIA";
        QTest::newRow("secret") << QByteArray("secret") << "CFDIIOECEWAO";
        QTest::newRow("GBK text 密码") << QByteArray("\xC3\xDC\xC2\xEB") << "FHEFJLCS";
        QTest::newRow("bytes 0, 255, 0") << QByteArray("\x00\xFF\x00", 3) << "CWGSFX";
    }
    void cipherKnownAnswers() {
        QFETCH(QByteArray, plain);
        QFETCH(QString, letters);
        QCOMPARE(QString::fromLatin1(TSecurity::encryptBytes(plain)), letters);
        QCOMPARE(TSecurity::decryptBytes(letters.toLatin1()), plain);
    }

    // Every byte string comes back from its letters: chosen edge cases, then strings drawn
    // from a fixed seed so a failing row is the same on every run.
    void cipherRoundTripsEveryByteString_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one zero byte") << QByteArray(1, '\0');
        QTest::newRow("control characters") << QByteArray("\x01\x02\r\n\t", 5);
        QTest::newRow("GBK text") << gbk::encode(QStringLiteral("景辕车辆管理系统"));
        QTest::newRow("300 bytes 0xff") << QByteArray(300, '\xff');
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        QTest::newRow("every byte value") << all;
        QRandomGenerator rng(20240611u);
        for (int i = 0; i < 200; ++i) {
            QByteArray r(rng.bounded(1, 64), Qt::Uninitialized);
            for (auto& c : r)
                c = static_cast<char>(rng.bounded(256));
            QTest::addRow("random %d", i) << r;
        }
    }
    void cipherRoundTripsEveryByteString() {
        QFETCH(QByteArray, in);
        const QByteArray letters = TSecurity::encryptBytes(in);
        QCOMPARE(letters.size(), in.size() * 2);
        for (int i = 0; i < letters.size(); ++i) {
            const char c = letters[i];
            // first letter of each pair A..J (255 div 26 = 9), second A..Z
            if (i % 2 == 0)
                QVERIFY2(c >= 'A' && c <= 'J', letters.constData());
            else
                QVERIFY2(c >= 'A' && c <= 'Z', letters.constData());
        }
        QCOMPARE(TSecurity::decryptBytes(letters), in);
    }

    void cipherRoundTripsText() {
        QCOMPARE(TSecurity().Decrypt(TSecurity().Encrypt(QStringLiteral("密码Ab 1"))), QStringLiteral("密码Ab 1"));
    }

    void cipherLetterPairs() {
        // The byte after the key's high byte is written as two letters: c div 26, c mod 26.
        // Decrypt reads pairs as (a*26+b) mod 256, so "JV" is 255 and "AA" is 0.
        const QByteArray one = TSecurity::encryptBytes(QByteArray(1, 'x'));
        const int c = (one[0] - 'A') * 26 + (one[1] - 'A');
        QCOMPARE(static_cast<quint8>('x' ^ (TSecurity::StartKey >> 8)), static_cast<quint8>(c));
    }

    // Odd length: the last letter is ignored; a pair beyond "JV" still gives one byte.
    void decryptIgnoresAnOddLastLetter() {
        TSecurity s;
        const QString e = s.Encrypt(QStringLiteral("abc"));
        QCOMPARE(s.Decrypt(e + QStringLiteral("Q")), QStringLiteral("abc"));
        QCOMPARE(TSecurity::decryptBytes("ZZ").size(), 1);
    }

    // Garbage gives some bytes, never an error.
    void decryptNeverFails_data() {
        QTest::addColumn<QString>("junk");
        QTest::newRow("small letters and signs") << "zz!!";
        QTest::newRow("Chinese characters") << "中文字符";
        QTest::newRow("letters beyond J") << "ZZZZZZ";
        QTest::newRow("one letter") << "a";
    }
    void decryptNeverFails() {
        QFETCH(QString, junk);
        QVERIFY_THROWS_NO_EXCEPTION(TSecurity().Decrypt(junk));
    }

    void iniReadsWindowsStyle() {
        const QByteArray content = gbk::encode(QStringLiteral(
            "; comment\r\n"
            "[Connect]\r\n"
            "ServerName =  192.168.1.5  \r\n"
            "DBAlias=\"  quoted path  \"\r\n"
            "UserName='sysdba'\r\n"
            "Half=\"open\r\n"
            "[sysset]\r\n"
            "QuerySL=3\r\n"
            "QueryDW=abc\r\n"
            "Flag=1\r\n"
            "CarSMS=车辆 短信\r\n"
            "QuerySL=9\r\n"
            "[Connect]\r\n"
            "ServerName=second\r\n"));
        IniFile ini(writeFile(QStringLiteral("read.ini"), content));
        QCOMPARE(ini.readString("connect", "servername"), QStringLiteral("192.168.1.5"));
        QCOMPARE(ini.readString("Connect", "DBAlias"), QStringLiteral("  quoted path  "));
        QCOMPARE(ini.readString("Connect", "UserName"), QStringLiteral("sysdba"));
        QCOMPARE(ini.readString("Connect", "Half"), QStringLiteral("\"open"));
        QCOMPARE(ini.readInteger("SysSet", "QuerySL", 1), 3);  // the first occurrence wins
        QCOMPARE(ini.readInteger("SysSet", "QueryDW", 1), 0);  // not a number
        QCOMPARE(ini.readInteger("SysSet", "Missing", 7), 7);
        QCOMPARE(ini.readBool("SysSet", "Flag", false), true);
        QCOMPARE(ini.readBool("SysSet", "Missing", true), true);
        QCOMPARE(ini.readString("SysSet", "CarSMS"), QStringLiteral("车辆 短信"));
        QCOMPARE(ini.readString("Nope", "x", "def"), QStringLiteral("def"));
    }

    void missingOrGarbledFileGivesDefaults() {
        IniFile none(m_dir.filePath(QStringLiteral("missing/Config.ini")));
        QCOMPARE(none.readString("Connect", "ServerName", "d"), QStringLiteral("d"));
        QCOMPARE(none.readInteger("SysSet", "QuerySL", 1), 1);
        QByteArray junk(4096, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>((i * 7919) % 256);
        IniFile garbled(writeFile(QStringLiteral("garbled.ini"), junk));
        QCOMPARE(garbled.readInteger("SysSet", "QuerySL", 1), 1);
        QCOMPARE(ConnectSettings::load(garbled).serverName, QString());
    }

    void iniWritesInPlaceInGbk() {
        const QString path = writeFile(QStringLiteral("write.ini"),
                                       QByteArray("[Connect]\r\nServerName=old\r\n; keep me\r\n\r\n[Other]\r\nA=1\r\n"));
        IniFile ini(path);
        QVERIFY(ini.writeString("connect", "SERVERNAME", QStringLiteral("新服务器")));
        QVERIFY(ini.writeString("Connect", "DBAlias", QStringLiteral("fleet")));
        QVERIFY(ini.writeInteger("SysSet", "QuerySL", 2));
        QVERIFY(ini.writeBool("ShowStop", "fm_Car_tblst", true));
        const QByteArray raw = readFile(path);
        QCOMPARE(gbk::decode(raw),
                 QStringLiteral("[Connect]\r\nServerName=新服务器\r\n; keep me\r\nDBAlias=fleet\r\n\r\n[Other]\r\nA=1\r\n"
                                "[SysSet]\r\nQuerySL=2\r\n[ShowStop]\r\nfm_Car_tblst=1\r\n"));
        QVERIFY(raw.contains(gbk::encode(QStringLiteral("新服务器"))));  // GBK bytes on disk, not UTF-8
        QCOMPARE(ini.readString("Connect", "ServerName"), QStringLiteral("新服务器"));
        QVERIFY(ini.deleteKey("Connect", "dbalias"));
        QVERIFY(!ini.valueExists("Connect", "DBAlias"));
        QVERIFY(ini.eraseSection("other"));
        QCOMPARE(ini.sections(), (QStringList{"Connect", "SysSet", "ShowStop"}));
    }

    // Config.ini holds the database password: whatever the umask, a settings file written or
    // rewritten gives nothing to others (a file 0644 before becomes 0640).
    void settingsFilesArePrivate() {
        const mode_t previous = ::umask(022);
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.ini"));
        const QString older = writeFile(QStringLiteral("older.ini"), QByteArray("[Connect]\r\nPWD=x\r\n"));
        QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const bool wrote = IniFile(fresh).writeString("Connect", "PWD", QStringLiteral("y")) &&
                           IniFile(older).writeString("Connect", "PWD", QStringLiteral("z"));
        ::umask(previous);
        QVERIFY(wrote);
        const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& path : {fresh, older}) {
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
            QVERIFY2(QFile::permissions(path) & QFileDevice::ReadGroup, qPrintable(path));
        }
        QCOMPARE(IniFile(older).readString("Connect", "PWD"), QStringLiteral("z"));
    }

    void connectSettingsSaveTrimsAndEnciphers() {
        IniFile ini(m_dir.filePath(QStringLiteral("conn.ini")));
        ConnectSettings s;
        s.serverName = QStringLiteral("  10.0.0.1 ");
        s.userName = QStringLiteral(" SYSDBA ");
        s.password = QStringLiteral(" secret ");
        s.dbAlias = QStringLiteral(" fleet ");
        QVERIFY(s.save(ini));
        QCOMPARE(ini.readString("Connect", "ServerName"), QStringLiteral("10.0.0.1"));
        const QString stored = ini.readString("Connect", "PWD");
        QCOMPARE(stored, TSecurity().Encrypt(QStringLiteral("secret")));
        QVERIFY(!stored.contains(QStringLiteral("secret")));
        const ConnectSettings back = ConnectSettings::load(ini);
        QCOMPARE(back.password, QStringLiteral("secret"));
        QCOMPARE(back.params().connectionString(), QStringLiteral("10.0.0.1:fleet"));

        // A password of spaces only is the empty password.
        s.password = QStringLiteral("   ");
        QVERIFY(s.save(ini));
        QCOMPARE(ini.readString("Connect", "PWD"), QString());

        // No server: the embedded engine opens the file, relative to the settings file's folder.
        s.serverName.clear();
        s.dbAlias = QStringLiteral("data/fleet.fdb");
        QCOMPARE(s.params(ini.path()).connectionString(), m_dir.filePath(QStringLiteral("data/fleet.fdb")));
    }

    void gbkWidths() {
        QCOMPARE(gbk::byteLength(QStringLiteral("abc")), 3);
        QCOMPARE(gbk::byteLength(QStringLiteral("车辆")), 4);
        QCOMPARE(gbk::byteLength(QString(200, QChar(0x8F66))), 400);
        QCOMPARE(gbk::truncated(QStringLiteral("a车辆"), 4), QStringLiteral("a车"));
        QCOMPARE(gbk::truncated(QStringLiteral("a车辆"), 2), QStringLiteral("a"));
        QCOMPARE(gbk::decode(gbk::encode(QStringLiteral("景辕ABC123"))), QStringLiteral("景辕ABC123"));
    }

    void charactersOutsideGbkCountFourBytes() {
        // A rare character of CJK Extension B, an emoji and a character of no GBK form in the
        // basic plane count as their GB18030 form; they are never split or counted as '?'.
        QCOMPARE(gbk::byteLength(QStringLiteral("𠀀")), 4);
        QCOMPARE(gbk::byteLength(QStringLiteral("车😀a")), 7);
        QCOMPARE(gbk::byteLength(QStringLiteral("\u0E01")), 4);  // Thai ko kai
        QCOMPARE(gbk::truncated(QStringLiteral("a𠀀b"), 4), QStringLiteral("a"));
        QCOMPARE(gbk::truncated(QStringLiteral("a𠀀b"), 5), QStringLiteral("a𠀀"));
        QCOMPARE(gbk::truncated(QStringLiteral("a𠀀b"), 6), QStringLiteral("a𠀀b"));
        QCOMPARE(gbk::encode(QStringLiteral("a𠀀")), QByteArray("a?"));  // Config.ini keeps its '?'
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
