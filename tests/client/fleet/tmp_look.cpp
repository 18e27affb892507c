/*
 * Measures how fast the vehicle and staff lists come up and saves pictures of the fleet windows
 * for a person to look at. It compares nothing: perf() logs times, shots() writes PNG files and
 * logs geometry. Each runs only if its environment variable, LOOK_PERF or LOOK_SHOTS, is set, and
 * both work directly on the database named by LOOK_DB through one data module opened in
 * initTestCase().
 */
#include "DialogDriver.h"
#include "FleetWindows.h"
#include "GroupSms.h"
#include "MasterDataWindows.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "Tfm_Car.h"
#include "Tfm_Driver.h"
#include "Tfm_DM.h"
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QBuffer>
#include <QLayout>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TmpLook : public QObject {
    Q_OBJECT
    std::unique_ptr<Tfm_DM> m_dm;
    QTemporaryDir m_dir;
private slots:
    void initTestCase() {
        qputenv("JY_PROGRAM_DIR", m_dir.path().toUtf8());
        registerMasterDataWindows();
        registerFleetWindows();
        m_dm = std::make_unique<Tfm_DM>();
        // No copy is made: the database named here is the one shots() writes photos into.
        db::ConnectionParams p; p.database = qEnvironmentVariable("LOOK_DB"); p.user = "SYSDBA";
        m_dm->sql_Con.open(p);
        m_dm->UserCode = "ADMIN"; m_dm->IsAdmin = true; m_dm->FleetFilter = "ALL"; m_dm->UserName = "ADMIN";
    }
    void perf() {
        if (qEnvironmentVariableIsEmpty("LOOK_PERF")) QSKIP("no");
        // The first round also bears one-off costs such as loading fonts, so the later ones show
        // the steady time. The clock starts before the constructor and grab() forces a paint, so
        // the figure covers loading, layout and drawing.
        for (int round = 0; round < 3; ++round) {
            { QElapsedTimer t; t.start(); Tfm_Car w; w.resize(1280, 800); w.show(); QImage img = w.grab().toImage();
              qInfo() << "car rows" << w.rowCount() << "ms" << t.elapsed(); }
            { QElapsedTimer t; t.start(); Tfm_Driver w; w.resize(1280, 800); w.show(); QImage img = w.grab().toImage();
              qInfo() << "staff rows" << w.rowCount() << "ms" << t.elapsed(); }
        }
    }
    void shots() {
        if (qEnvironmentVariableIsEmpty("LOOK_SHOTS")) QSKIP("no");
        // photos for the first vehicle and staff
        auto photo = [](QColor c, const QString& text) {
            QImage img(640, 420, QImage::Format_RGB32); img.fill(c); QPainter p(&img); p.setPen(Qt::white);
            QFont f = p.font(); f.setPointSize(40); p.setFont(f); p.drawText(img.rect(), Qt::AlignCenter, text); p.end();
            QByteArray b; QBuffer buf(&b); buf.open(QIODevice::WriteOnly); img.save(&buf, "JPG"); return b; };
        const qint64 car = m_dm->sql_Con.scalar("SELECT MIN(AUTOID) FROM TCAR").toLongLong();
        const qint64 drv = m_dm->sql_Con.scalar("SELECT MIN(AUTOID) FROM TDRIVER WHERE SJFLAG=1").toLongLong();
        // Photos are added only if TCARIMAGE is empty, so a second run adds none; the staff photo
        // hangs on the same check.
        if (m_dm->sql_Con.scalar("SELECT COUNT(*) FROM TCARIMAGE").toInt() == 0) {
            for (int i = 0; i < 3; ++i) m_dm->sql_Con.execute("INSERT INTO TCARIMAGE (CARID,IMG) VALUES (?,?)", {car, photo(QColor::fromHsv(60*i, 150, 160), QString("车辆照片%1").arg(i+1))});
            m_dm->sql_Con.execute("INSERT INTO TDRIVERIMAGE (PID,IMG) VALUES (?,?)", {drv, photo(QColor(90,120,160), "证件照")});
        }
        ScriptedMessages msgs;
        Tfm_Car cars; cars.resize(1280, 700); cars.show();
        // Ticks the second row through the model, as a click on its box would, so the picture
        // shows a marked row.
        cars.gd_List->model()->setData(cars.gd_List->model()->index(1,0), Qt::Checked, Qt::CheckStateRole);
        // The wait lets pending layout and paint events run before the picture. save() creates no
        // directory, so /tmp/fleet_shots has to exist.
        QTest::qWait(50); cars.grab().save("/tmp/fleet_shots/car_list.png");
        qInfo() << "sel" << cars.btn_Select->isVisible() << cars.btn_Select->isEnabled() << "sel2" << cars.btn_Select2->isVisible() << cars.btn_Select2->isEnabled() << cars.btn_Select2->geometry() << cars.btn_Select->geometry();
        cars.selectKey(car);
        // Registered ahead of editRecord(), since the handler works on the dialog while it is
        // open; the final click on btn_Exit closes it and lets the run go on.
        onNextDialog([](QDialog* d) { auto* e = qobject_cast<Tfm_CarEdit*>(d);
            QTest::qWait(50); e->grab().save("/tmp/fleet_shots/car_edit.png"); { QWidget* c = e->field("edt_Code"); qInfo() << "code" << c->parentWidget() << c->isVisible() << c->isHidden() << c->geometry() << e->tab_Base->layout()->count() << e->size(); auto* gl = e->tab_Base->layout()->itemAt(0)->layout(); qInfo() << "grid" << gl << gl->count() << gl->minimumSize() << gl->geometry() << gl->parentWidget() << gl->sizeHint() << e->tab_Base->minimumSizeHint() << e->tab_Edit->minimumSizeHint() << e->minimumSize() << gl->isEnabled(); }
            e->tab_Edit->setCurrentWidget(e->tab_Photo); QTest::qWait(50);
            e->grab().save("/tmp/fleet_shots/car_photos.png"); e->btn_Exit->click(); }, &cars);
        cars.editRecord();
        Tfm_Driver staff; staff.resize(1280, 700); staff.show();
        QTest::qWait(50); staff.grab().save("/tmp/fleet_shots/staff_list.png");
        staff.selectKey(drv);
        onNextDialog([](QDialog* d) { auto* e = qobject_cast<Tfm_DriversEdit*>(d);
            QTest::qWait(50); e->grab().save("/tmp/fleet_shots/staff_edit.png");
            e->tab_Edit->setCurrentWidget(e->tab_Photo); QTest::qWait(50);
            e->grab().save("/tmp/fleet_shots/staff_photos.png"); e->btn_Exit->click(); }, &staff);
        staff.editRecord();
        // No rows are handed over, so the window is pictured without recipients.
        Tfm_CarSMS sms; sms.show(); sms.grab().save("/tmp/fleet_shots/car_sms.png");
    }
};
QTEST_MAIN(TmpLook)
#include "tmp_look.moc"
