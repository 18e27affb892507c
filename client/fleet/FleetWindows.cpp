#include "client/fleet/FleetWindows.h"

#include "client/fleet/DueSms.h"
#include "client/fleet/GroupSms.h"
#include "client/fleet/Photos.h"
#include "client/fleet/Tfm_Car.h"
#include "client/fleet/Tfm_Driver.h"
#include "client/framework/WindowRegistry.h"

namespace {
// T must derive from Tfm_BaseForm and have a constructor that takes the parent.
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerFleetWindows() {
    add<Tfm_Car>("Tfm_Car");
    add<Tfm_CarEdit>("Tfm_CarEdit");
    add<Tfm_Driver>("Tfm_Driver");
    add<Tfm_DriversEdit>("Tfm_DriversEdit");
    add<Tfm_CarSMS>("Tfm_CarSMS");
    add<Tfm_DriverSMS>("Tfm_DriverSMS");
    add<Tfm_ShowPic>("Tfm_ShowPic");
    add<Tfm_DQ_BXSMS>("Tfm_DQ_BXSMS");
    add<Tfm_DQ_BYSMS>("Tfm_DQ_BYSMS");
    add<Tfm_DQ_GFSMS>("Tfm_DQ_GFSMS");
    add<Tfm_DQ_NJSMS>("Tfm_DQ_NJSMS");
    add<Tfm_DQ_SRSMS>("Tfm_DQ_SRSMS");
}
