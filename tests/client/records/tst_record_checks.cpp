/*
 * Fills new-record editors from a table of cases and presses Save. initTestCase builds one valid
 * record per editor in m_base, a row of checks_data names only the values that differ, and
 * checks() merges the two, enters them and compares message, row count and focus. A refusal
 * therefore comes from the values its row names, as long as the base record stays valid. The rows
 * share one database, and accepted records stay in it while the later rows run.
 */
#include "tests/client/records/RecordsFixture.h"
#include "tests/support/Typing.h"

#include <QPushButton>

// Each kind's checks before a save, as one table: what is refused, with which message, and
// where the cursor goes; a refused record writes nothing, an accepted one writes one row.
class TestRecordChecks : public QObject {
    Q_OBJECT
    RecordsFixture f;
    QVariantMap m_base;  // editor → its valid record (column or date box → value)
    // Editor → the table it writes to, whose rows are counted before and after a save. A new
    // editor needs an entry here as well as in m_base.
    QHash<QString, QString> m_table;

    // An invalid value, which empties a field. Leaving the key out of a row would keep the valid
    // base value instead.
    static QVariant none() { return QVariant(); }

private slots:
    void initTestCase() {
        if (!f.open(QDateTime(QDate(2024, 5, 15), QTime(9, 0))))
            QSKIP("no template database");
        const qint64 car = f.vehicle(QStringLiteral("京A10001"));
        const qint64 driver = f.driver(QStringLiteral("D01"), QStringLiteral("王师傅"));
        const qint64 feeName = f.dictionary(QStringLiteral("011"), QStringLiteral("路桥费"));
        const qint64 incomeItem = f.dictionary(QStringLiteral("016"), QStringLiteral("租车收入"));
        const QVariantMap vehicle = {{"CARID", car}, {"CARNO", QStringLiteral("京A10001")}};
        const QVariantMap drivenBy = {{"DRIVERID", driver}, {"DRIVERNAME", QStringLiteral("王师傅")}};
        // Joins two records. The first is taken by value, so vehicle and drivenBy stay unchanged
        // for the other editors; on equal keys the second one wins.
        auto with = [](QVariantMap a, const QVariantMap& b) {
            a.insert(b);
            return a;
        };
        // No dates are given, although the editors refuse an empty one: cases accepted without a
        // date entry, such as the complete inspection, rely on the dates a new editor opens with.
        // The leave record has no vehicle, which that editor accepts.
        m_base = {
            {"Tfm_FeeEdit", with(vehicle, {{"TYPEID", feeName}, {"TYPENAME", QStringLiteral("路桥费")}, {"MONEY", 100},
                                           {"MODE", QStringLiteral("一次付")}})},
            {"Tfm_WZGLEdit", with(with(vehicle, drivenBy), {{"TYPENAME", QStringLiteral("闯红灯")}, {"MONEY", 200}, {"KF", 6}})},
            {"Tfm_SGCLEdit", with(with(vehicle, drivenBy), {{"DESCRIPTION", QStringLiteral("追尾")}})},
            {"Tfm_NJGLEdit", vehicle},
            {"Tfm_BXGLEdit", with(vehicle, {{"XZNAME", QStringLiteral("交强险")}, {"UNITNAME", QStringLiteral("平安保险")},
                                            {"MONEY", 950}})},
            {"Tfm_BSJJLEdit", with(drivenBy, {{"TYPENAME", QStringLiteral("事假")}})},
            {"Tfm_SRGLEdit", with(vehicle, {{"TYPEID", incomeItem}, {"TYPENAME", QStringLiteral("租车收入")}, {"MONEY", 300},
                                            {"MODE", QStringLiteral("一次收")}})},
        };
        m_table = {{"Tfm_FeeEdit", "TFEE"},   {"Tfm_WZGLEdit", "TWZGL"}, {"Tfm_SGCLEdit", "TSGCL"},
                   {"Tfm_NJGLEdit", "TNJGL"}, {"Tfm_BXGLEdit", "TBXGL"}, {"Tfm_BSJJLEdit", "TBSJ"},
                   {"Tfm_SRGLEdit", "TSRGL"}};
        // A vehicle that is out, for the leave check that refuses it.
        f.vehicle(QStringLiteral("京A20002"), {}, {}, QStringLiteral("出车"));
    }

    void checks_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("message");  // "操作成功!": accepted
        // Left empty in accepted rows, where it is not compared.
        QTest::addColumn<QString>("focus");
        const QString ok = QStringLiteral("操作成功!");
        // Key and plate go together; with only one of them emptied the record would contradict
        // itself.
        const QVariantMap noCar = {{"CARID", none()}, {"CARNO", none()}};
        const QString carMsg = QStringLiteral("对不起,车牌号不能为空!");
        auto row = [](const char* tag, const char* editor, const QVariantMap& changes, const QString& message, const char* focus) {
            QTest::newRow(tag) << QString::fromLatin1(editor) << changes << message << QString::fromLatin1(focus);
        };
        // Fees.
        row("fee: no vehicle", "Tfm_FeeEdit", noCar, carMsg, "edt_Code");
        row("fee: no date", "Tfm_FeeEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,交费日期不能为空!"), "dt_JFDate");
        row("fee: no fee name", "Tfm_FeeEdit", {{"TYPEID", none()}, {"TYPENAME", none()}}, QStringLiteral("对不起,费用名称不能为空!"),
            "edt_Type");
        row("fee: no amount", "Tfm_FeeEdit", {{"MONEY", none()}}, QStringLiteral("对不起,交费金额不能为空或零!"), "edt_MONEY");
        // 0 gets the same message as an empty amount. The check is not about the sign, as -5 is
        // accepted below.
        row("fee: amount 0", "Tfm_FeeEdit", {{"MONEY", 0}}, QStringLiteral("对不起,交费金额不能为空或零!"), "edt_MONEY");
        // The base record is paid once and has no AMOUT, so changing MODE alone makes the period
        // required and missing.
        row("fee: periodic, no period", "Tfm_FeeEdit", {{"MODE", QStringLiteral("周期付")}},
            QStringLiteral("对不起,按周期交费时周期不能为空或零!"), "edt_ZH");
        row("fee: periodic, period 0", "Tfm_FeeEdit", {{"MODE", QStringLiteral("周期付")}, {"AMOUT", 0}},
            QStringLiteral("对不起,按周期交费时周期不能为空或零!"), "edt_ZH");
        row("fee: negative amount", "Tfm_FeeEdit", {{"MONEY", -5}}, ok, "");
        row("fee: periodic", "Tfm_FeeEdit", {{"MODE", QStringLiteral("周期付")}, {"AMOUT", 3}}, ok, "");
        // Violations.
        row("violation: no vehicle", "Tfm_WZGLEdit", noCar, carMsg, "edt_Code");
        row("violation: no date", "Tfm_WZGLEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,违章日期不能为空!"), "dt_JFDate");
        // Blanks alone count as empty.
        row("violation: blank item", "Tfm_WZGLEdit", {{"TYPENAME", QStringLiteral("  ")}}, QStringLiteral("对不起,违章项目不能为空!"),
            "edt_Type");
        // One side is empty and the other 0, so both forms of nothing are covered. The two rows
        // further down show that either value alone is enough.
        row("violation: neither fine nor points", "Tfm_WZGLEdit", {{"MONEY", none()}, {"KF", 0}},
            QStringLiteral("对不起,罚款和扣分不能同时为空或零!"), "edt_MONEY");
        row("violation: no driver", "Tfm_WZGLEdit", {{"DRIVERID", none()}, {"DRIVERNAME", none()}},
            QStringLiteral("对不起,驾驶员不能为空!"), "edt_DRIVER");
        row("violation: points only", "Tfm_WZGLEdit", {{"MONEY", none()}}, ok, "");
        row("violation: fine only", "Tfm_WZGLEdit", {{"KF", none()}}, ok, "");
        // The base record still has 6 points, so the refusal comes from the sign of the fine and
        // not from a missing value.
        row("violation: negative fine", "Tfm_WZGLEdit", {{"MONEY", -200}}, QStringLiteral("对不起,罚款不能为负数!"), "edt_MONEY");
        // Accidents.
        row("accident: no vehicle", "Tfm_SGCLEdit", noCar, carMsg, "edt_Code");
        row("accident: no date", "Tfm_SGCLEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,事故日期不能为空!"), "dt_JFDate");
        row("accident: no driver", "Tfm_SGCLEdit", {{"DRIVERID", none()}, {"DRIVERNAME", none()}},
            QStringLiteral("对不起,驾驶员不能为空!"), "edt_DRIVER");
        row("accident: no description", "Tfm_SGCLEdit", {{"DESCRIPTION", QString()}}, QStringLiteral("对不起,事故说明不能为空!"),
            "edt_DESCRIPTION");
        row("accident: complete", "Tfm_SGCLEdit", {}, ok, "");
        // Inspections.
        row("inspection: no vehicle", "Tfm_NJGLEdit", noCar, carMsg, "edt_Code");
        row("inspection: no date", "Tfm_NJGLEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,年检日期不能为空!"), "dt_JFDate");
        row("inspection: no expiry", "Tfm_NJGLEdit", {{"dt_DQDate", none()}}, QStringLiteral("对不起,到期日期不能为空!"), "dt_DQDate");
        // The base record has no fee and is accepted as it is; a fee that is given must not be
        // negative.
        row("inspection: negative fee", "Tfm_NJGLEdit", {{"MONEY", -80}}, QStringLiteral("对不起,年检费用不能为负数!"), "edt_MONEY");
        row("inspection: complete", "Tfm_NJGLEdit", {}, ok, "");
        // Insurance, in the order of its checks.
        row("insurance: no vehicle", "Tfm_BXGLEdit", noCar, carMsg, "edt_Code");
        // Each of these four rows also breaks the check that comes next, and the message must be
        // that of the earlier one. Here date and kind are both missing and the date is reported;
        // then kind before insurer, insurer before premium, and premium before expiry.
        row("insurance: no date", "Tfm_BXGLEdit", {{"dt_JFDate", none()}, {"XZNAME", none()}},
            QStringLiteral("对不起,投保日期不能为空!"), "dt_JFDate");
        row("insurance: no kind", "Tfm_BXGLEdit", {{"XZNAME", QStringLiteral(" ")}, {"UNITNAME", none()}},
            QStringLiteral("对不起,保险种类不能为空!"), "edt_XZ");
        row("insurance: no insurer", "Tfm_BXGLEdit", {{"UNITNAME", QStringLiteral("  ")}, {"MONEY", 0}},
            QStringLiteral("对不起,保险公司不能为空!"), "edt_UNITNAME");
        row("insurance: premium 0", "Tfm_BXGLEdit", {{"MONEY", 0}, {"dt_DQDate", none()}},
            QStringLiteral("对不起,投保金额不能为空或零!"), "edt_MONEY");
        row("insurance: no expiry", "Tfm_BXGLEdit", {{"dt_DQDate", none()}}, QStringLiteral("对不起,到期日期不能为空!"), "dt_DQDate");
        // Unlike the fine and the inspection fee, a premium may be negative.
        row("insurance: negative premium", "Tfm_BXGLEdit", {{"MONEY", -20}}, ok, "");
        // Leave.
        row("leave: no driver", "Tfm_BSJJLEdit", {{"DRIVERID", none()}, {"DRIVERNAME", none()}, {"TYPENAME", none()}},
            QStringLiteral("对不起,驾驶员不能为空!"), "edt_DRIVER");
        row("leave: no kind", "Tfm_BSJJLEdit", {{"TYPENAME", QStringLiteral(" ")}}, QStringLiteral("对不起,假别不能为空!"), "edt_Type");
        row("leave: no start", "Tfm_BSJJLEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,开始时间不能为空!"), "dt_JFDate");
        // CARID holds a plate here, which checks() replaces by the key of that vehicle, since the
        // keys are not known in this function.
        row("leave: vehicle out", "Tfm_BSJJLEdit", {{"CARID", "京A20002"}, {"CARNO", QStringLiteral("京A20002")}},
            QStringLiteral("对不起,该车辆当前处于〖出车〗状态,不能请假!"), "edt_Code");
        // A number is passed on as the key itself. It has to be one that no vehicle has.
        row("leave: vehicle unknown", "Tfm_BSJJLEdit", {{"CARID", 987654}, {"CARNO", QStringLiteral("京X00000")}},
            QStringLiteral("对不起,该车牌不存在!"), "edt_Code");
        row("leave: available vehicle", "Tfm_BSJJLEdit", {{"CARID", "京A10001"}, {"CARNO", QStringLiteral("京A10001")}}, ok, "");
        // The base record as it stands: a driver and a kind of leave are enough.
        row("leave: no vehicle", "Tfm_BSJJLEdit", {}, ok, "");
        // Income.
        row("income: no vehicle", "Tfm_SRGLEdit", noCar, carMsg, "edt_Code");
        row("income: no date", "Tfm_SRGLEdit", {{"dt_JFDate", none()}}, QStringLiteral("对不起,收款日期不能为空!"), "dt_JFDate");
        row("income: no item", "Tfm_SRGLEdit", {{"TYPEID", none()}, {"TYPENAME", none()}}, QStringLiteral("对不起,收入项目不能为空!"),
            "edt_Type");
        row("income: amount 0", "Tfm_SRGLEdit", {{"MONEY", 0}}, QStringLiteral("对不起,收款金额不能为空或零!"), "edt_MONEY");
        // As with fees, the base record has no AMOUT, so the change of MODE is what makes it
        // incomplete.
        row("income: periodic, no period", "Tfm_SRGLEdit", {{"MODE", QStringLiteral("周期收")}},
            QStringLiteral("对不起,按周期收费时周期不能为空或零!"), "edt_ZH");
        row("income: negative amount", "Tfm_SRGLEdit", {{"MONEY", -1}}, ok, "");
    }

    void checks() {
        QFETCH(QString, editor);
        QFETCH(QVariantMap, changes);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const QString table = m_table.value(editor);
        // The table may already hold records saved by earlier rows, so only the difference counts.
        const qint64 before = f.con().scalar("SELECT COUNT(*) FROM " + table).toLongLong();
        ScriptedMessages msgs;
        auto e = newRecordEditor(editor);
        QVERIFY(e);
        // Without an active window QApplication::focusWidget() would give no widget, and the focus
        // comparison at the end would fail.
        QVERIFY(QTest::qWaitForWindowActive(e.get()));
        QVariantMap values = m_base.value(editor).toMap();
        // Values of the row replace those of the base record: for the fee with amount 0, MONEY
        // goes from 100 to 0 and the rest stays. The merged map runs in key order, so the columns
        // in capitals are entered before the dt_ boxes, and AMOUT before MODE.
        values.insert(changes);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("dt_"))) {
                auto* box = e->findChild<DateBox*>(it.key());
                QVERIFY2(box, qPrintable(it.key()));
                // none() becomes an invalid date, which leaves the box empty.
                box->setDate(it.value().toDate());
                continue;
            }
            // Amounts and points are typed, as a user does.
            if (it.key() == QLatin1String("MONEY") || it.key() == QLatin1String("KF")) {
                // none() is typed as an empty text, while 0 is typed as the digit, so the two
                // cases stay distinct on their way in.
                typing::type(e->field(it.key()), it.value().isValid() ? it.value().toString() : QString());
                continue;
            }
            QVariant v = it.value();
            // Only a text is looked up: 京A20002 becomes its AUTOID, while the number 987654, the
            // keys from m_base and none() pass unchanged.
            if (it.key() == QLatin1String("CARID") && v.metaType().id() == QMetaType::QString)  // a plate: its key
                v = f.con().scalar("SELECT AUTOID FROM TCAR WHERE CODE=?", {v});
            e->setValue(it.key(), v);
        }
        e->btn_Save->click();
        // Exactly one message is allowed, so a save stops at its first failed check even where a
        // row breaks two.
        QCOMPARE(msgs.texts(), QStringList{message});
        const qint64 after = f.con().scalar("SELECT COUNT(*) FROM " + table).toLongLong();
        // The message also decides which outcome is expected: this text stands for an accepted
        // record, all others for a refused one.
        if (message == QStringLiteral("操作成功!")) {
            QCOMPARE(after, before + 1);
            QCOMPARE(e->result(), int(QDialog::Accepted));
            return;
        }
        QCOMPARE(after, before);
        // A refused editor stays open with the cursor in the field to correct.
        QVERIFY(e->isVisible());
        QCOMPARE(focusName(QApplication::focusWidget()), focus);
    }
};

// Creates the QApplication that the editors and the focus query need.
QTEST_MAIN(TestRecordChecks)
#include "tst_record_checks.moc"
