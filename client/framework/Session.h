#pragma once
#include "db/Decimal.h"

#include <QString>

// Who is signed in, what they may see and what the office has set for the run. The sign-in
// fills it, the main window and the settings dialog adjust the settings part; everything else
// reads it through Tfm_DM::session() and cannot change it.
struct Session {
    QString UserCode;
    QString UserName;
    QString UserSex;
    QString UserDeptID;
    QString UserDeptName;
    bool IsAdmin = false;
    QString CompanyName;
    QString FleetFilter;  // "ALL", empty, or "(" + keys joined by "," + ")"
    int QueryLength = 1;
    int QueryUnit = 1;  // 0 days, 1 months
    db::Decimal CommissionRate;
    QString GPSWebAddress;
    bool PrintDispatchSlip = false;
    bool PrintReceipt = false;
    bool SoundAlert = false;
    bool CanNotifyDispatch = false;
};
