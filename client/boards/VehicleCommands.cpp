/*
 * Holds the vehicle menu as one table, so that the menu and the code that runs a command read the
 * same entry. enabledFor() answers from the vehicle's state alone; the right named in the entry is
 * not tested here. The window class is plain text and has to match the name the window is
 * registered under.
 */
#include "client/boards/VehicleCommands.h"

#include "client/boards/StatusIcons.h"

namespace Board {

// The status is first reduced to a board state. "出车", for example, leaves the return and the
// vehicle record, while "可用" leaves six of the eight commands.
bool VehicleCommand::enabledFor(const QString& status) const {
    return states.isEmpty() || states.contains(StatusIcons::vehicleState(status));
}

const QList<VehicleCommand>& vehicleCommands() {
    using C = VehicleCommand;
    // The states in which a vehicle is neither out nor in the workshop.
    const QStringList standing{QStringLiteral("可用"), QStringLiteral("其它")};
    // Built once on the first call, which keeps the pointers given out by vehicleCommand() valid.
    static const QList<VehicleCommand> list = {
        {QStringLiteral("act_CCDJ"), QStringLiteral(" 出车登记"), QStringLiteral("020101"), standing,
         QStringLiteral("Tfm_CCGLEdit"), C::NewForVehicle, {}},
        // The return is offered to whoever may view the trips.
        {QStringLiteral("act_HCDJ"), QStringLiteral(" 回车登记"), QStringLiteral("020104"), {QStringLiteral("出车")},
         QStringLiteral("Tfm_CCGLEditSC"), C::OpenTrip, QStringLiteral("对不起,系统没找到该车的出车信息!")},
        {QStringLiteral("act_JYDJ"), QStringLiteral(" 加油登记"), QStringLiteral("020201"), standing,
         QStringLiteral("Tfm_JYGLEdit"), C::NewForVehicle, {}},
        {QStringLiteral("act_WXDJ"), QStringLiteral(" 维修登记"), QStringLiteral("020301"), standing,
         QStringLiteral("Tfm_WXGLEdit"), C::NewForVehicle, {}},
        {QStringLiteral("act_WXQC"), QStringLiteral(" 维修取车"), QStringLiteral("020308"), {QStringLiteral("维修")},
         QStringLiteral("Tfm_WXGLEditQC"), C::OpenVisit, QStringLiteral("对不起,系统没找到该车的送修信息!")},
        {QStringLiteral("act_FYGL"), QStringLiteral(" 费用管理"), QStringLiteral("020401"), standing,
         QStringLiteral("Tfm_FeeEdit"), C::NewForVehicle, {}},
        {QStringLiteral("act_QJJL"), QStringLiteral(" 请假记录"), QStringLiteral("021101"), standing,
         QStringLiteral("Tfm_BSJJLEdit"), C::NewForVehicle, {}},
        {QStringLiteral("act_CLDA"), QStringLiteral(" 车辆档案"), QStringLiteral("0507"), {}, QStringLiteral("Tfm_CarEdit"),
         C::VehicleRecord, {}},
    };
    return list;
}

// The id is compared exactly, case included; an unknown one gives null, so test the result before
// use.
const VehicleCommand* vehicleCommand(const QString& id) {
    for (const VehicleCommand& c : vehicleCommands())
        if (c.id == id)
            return &c;
    return nullptr;
}

}  // namespace Board
