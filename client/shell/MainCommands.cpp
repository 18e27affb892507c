#include "client/shell/MainCommands.h"

namespace MainCommands {
namespace {
// The braces fill MainCommand by position. Most of its fields are QString, so swapping two of them
// in the struct would still compile and put values in the wrong place. Ids, codes and class names
// pass through fromLatin1 and must stay plain ASCII, while captions arrive as QString because they
// hold Chinese text.
MainCommand tab(const char* id, const char* code, const QString& caption, const char* tabName, const QString& tabCaption,
                const char* cls) {
    return {QString::fromLatin1(id), QString::fromLatin1(code), caption, MainCommand::Tab, QString::fromLatin1(tabName),
            tabCaption, QString::fromLatin1(cls)};
}
// The two empty braces stand for tabName and tabCaption, which belong to the Tab kind.
MainCommand dialog(const char* id, const char* code, const QString& caption, const char* cls) {
    return {QString::fromLatin1(id), QString::fromLatin1(code), caption, MainCommand::Dialog, {}, {}, QString::fromLatin1(cls)};
}
// An action has neither a tab nor a window class, so className stays empty and the code that runs
// it must go by the id.
MainCommand action(const char* id, const char* code, const QString& caption) {
    return {QString::fromLatin1(id), QString::fromLatin1(code), caption, MainCommand::Action, {}, {}, {}};
}
}  // namespace

const QList<MainCommand>& all() {
    static const QList<MainCommand> list = {
        tab("act_CarStatus", "01", QStringLiteral("车辆状态图"), "tab_CarStatus", QStringLiteral("车辆状态"), "Tfm_CarStatus"),
        action("act_Daily", "02", QStringLiteral("日常处理")),
        tab("act_CCGL", "0201", QStringLiteral("出车记录"), "tab_CCGL", QStringLiteral("出车记录"), "Tfm_CCGL"),
        tab("act_JYGL", "0202", QStringLiteral("加油充电"), "tab_JYGL", QStringLiteral("加油充电"), "Tfm_JYGL"),
        tab("act_WXGL", "0203", QStringLiteral("维修保养"), "tab_WXGL", QStringLiteral("维修保养"), "Tfm_WXGL"),
        tab("act_Fee", "0204", QStringLiteral("费用管理"), "tab_Fee", QStringLiteral("费用管理"), "Tfm_Fee"),
        tab("act_WZGL", "0206", QStringLiteral("违章记录"), "tab_WZGL", QStringLiteral("违章记录"), "Tfm_WZGL"),
        tab("act_SGCL", "0207", QStringLiteral("事故记录"), "tab_SGCL", QStringLiteral("事故记录"), "Tfm_SGCL"),
        tab("act_NJGL", "0208", QStringLiteral("年检记录"), "tab_NJGL", QStringLiteral("年检记录"), "Tfm_NJGL"),
        tab("act_BXGL", "0209", QStringLiteral("保险记录"), "tab_BXGL", QStringLiteral("保险记录"), "Tfm_BXGL"),
        dialog("act_UseDJ", "021001", QStringLiteral("用车申请"), "Tfm_UseDJ"),
        tab("act_UseDJList", "0210", QStringLiteral("用车审批"), "tab_UseDJList", QStringLiteral("用车审批"), "Tfm_UseDJList"),
        tab("act_BSJJL", "0211", QStringLiteral("请假记录"), "tab_BSJJL", QStringLiteral("请假记录"), "Tfm_BSJJL"),
        tab("act_SRGL", "0212", QStringLiteral("收入管理"), "tab_SRGL", QStringLiteral("收入管理"), "Tfm_SRGL"),
        tab("act_SMS", "0213", QStringLiteral("短信管理"), "tab_SMS", QStringLiteral("短信管理"), "Tfm_SMS"),
        tab("act_TSGL", "0214", QStringLiteral("推送记录"), "tab_TSGL", QStringLiteral("推送记录"), "Tfm_TSGL"),
        dialog("act_Note", "03", QStringLiteral("到期提醒"), "Tfm_Note"),
        dialog("act_ReportCenter", "04", QStringLiteral("报表中心"), "Tfm_ReportCenter"),
        tab("act_Analytics", "0406", QStringLiteral("车辆分析"), "tab_Analytics", QStringLiteral("车辆分析"), "Tfm_Analytics"),
        tab("act_Dictionary", "0501", QStringLiteral("系统字典"), "tab_Dictionary", QStringLiteral("系统字典"), "Tfm_Dictionary"),
        tab("act_Department", "0502", QStringLiteral("部门信息"), "tab_Department", QStringLiteral("部门信息"), "Tfm_Department"),
        tab("act_Driver", "0503", QStringLiteral("职员信息"), "tab_Driver", QStringLiteral("职员信息"), "Tfm_Driver"),
        tab("act_Units", "0505", QStringLiteral("往来单位"), "tab_Units", QStringLiteral("往来单位"), "Tfm_Units"),
        dialog("act_Company", "0506", QStringLiteral("单位信息"), "Tfm_Company"),
        tab("act_Car", "0507", QStringLiteral("车辆档案"), "tab_Car", QStringLiteral("车辆档案"), "Tfm_Car"),
        tab("act_GBXX", "0508", QStringLiteral("贵宾信息"), "tab_GBXX", QStringLiteral("贵宾信息"), "Tfm_GBXX"),
        tab("act_PJ", "0509", QStringLiteral("配件信息"), "tab_PJ", QStringLiteral("配件信息"), "Tfm_PJ"),
        tab("act_YCard", "0510", QStringLiteral("油卡电卡"), "tab_YCard", QStringLiteral("油卡电卡"), "Tfm_YCard"),
        tab("act_CZJL", "0511", QStringLiteral("油电充值"), "tab_CZJL", QStringLiteral("油电充值"), "Tfm_CZJL"),
        tab("act_ETC", "0512", QStringLiteral("ETC 信息"), "tab_ETC", QStringLiteral("ETC 信息"), "Tfm_ETC"),
        tab("act_ETCCZJL", "0513", QStringLiteral("ETC 充值"), "tab_ETCCZJL", QStringLiteral("ETC 充值"), "Tfm_ETCCZJL"),
        tab("act_Role", "0601", QStringLiteral("角色设置"), "tab_Role", QStringLiteral("角色设置"), "Tfm_Role"),
        tab("act_User", "0602", QStringLiteral("用户设置"), "tab_User", QStringLiteral("用户设置"), "Tfm_User"),
        dialog("act_SysSet", "0603", QStringLiteral("系统参数"), "Tfm_SysSet"),
        tab("act_OperLog", "0605", QStringLiteral("操作日志"), "tab_OperLog", QStringLiteral("操作日志"), "Tfm_OperLog"),
        action("act_Backup", "0701", QStringLiteral("数据备份")),
        action("act_Restore", "0702", QStringLiteral("数据恢复")),
        dialog("act_ChangePWD", "", QStringLiteral("修改密码"), "Tfm_ChangePWD"),
        action("act_MainPic", "", QStringLiteral("主题图片")),
        action("act_GPS", "", QStringLiteral("GPS定位")),
        action("act_Help", "", QStringLiteral("软件帮助")),
        dialog("act_About", "", QStringLiteral("关于软件"), "Tfm_About"),
        action("act_Exit", "", QStringLiteral("退出系统")),
    };
    return list;
}

// Scans the table and returns the first entry whose id is equal, with case counting: "act_Car"
// gives the entry with code 0507, "Act_Car" gives nullptr. The pointer leads into the static
// table, so the caller must test it for null and must not delete it.
const MainCommand* find(const QString& id) {
    for (const MainCommand& c : all())
        if (c.id == id)
            return &c;
    return nullptr;
}

QStringList group(int tag) {
    switch (tag) {
    case 1:
        return {QStringLiteral("act_UseDJList"), QStringLiteral("act_UseDJ"), QStringLiteral("act_CCGL"),
                QStringLiteral("act_JYGL"),      QStringLiteral("act_WXGL"),  QStringLiteral("act_Fee"),
                QStringLiteral("act_WZGL"),      QStringLiteral("act_SGCL"),  QStringLiteral("act_NJGL"),
                QStringLiteral("act_BXGL"),      QStringLiteral("act_SRGL"),  QStringLiteral("act_SMS"),
                QStringLiteral("act_TSGL"),      QStringLiteral("act_BSJJL")};
    case 2:
        return {QStringLiteral("act_Dictionary"), QStringLiteral("act_Department"), QStringLiteral("act_Driver"),
                QStringLiteral("act_Units"),      QStringLiteral("act_Company"),    QStringLiteral("act_YCard"),
                QStringLiteral("act_CZJL"),       QStringLiteral("act_ETC"),        QStringLiteral("act_ETCCZJL"),
                QStringLiteral("act_Car"),        QStringLiteral("act_PJ"),         QStringLiteral("act_GBXX")};
    case 3:
        return {QStringLiteral("act_Role"),    QStringLiteral("act_User"),   QStringLiteral("act_ChangePWD"),
                QStringLiteral("act_MainPic"), QStringLiteral("act_SysSet"), QStringLiteral("act_OperLog"),
                QStringLiteral("act_GPS"),     QStringLiteral("act_Help"),   QStringLiteral("act_About")};
    case 4:
        return {QStringLiteral("act_Backup"), QStringLiteral("act_Restore")};
    case 5:
        return {QStringLiteral("act_ReportCenter"), QStringLiteral("act_Analytics")};
    default:
        return {};
    }
}

QList<QPair<QString, QString>> quickLinks() {
    return {{QStringLiteral("act_UseDJ"), QStringLiteral("用车申请 | ")},
            {QStringLiteral("act_UseDJList"), QStringLiteral("用车审批 | ")},
            {QStringLiteral("act_CCGL"), QStringLiteral("出车记录 | ")},
            {QStringLiteral("act_JYGL"), QStringLiteral("加油充电 | ")},
            {QStringLiteral("act_WXGL"), QStringLiteral("维修保养 | ")},
            {QStringLiteral("act_Fee"), QStringLiteral("费用管理 | ")},
            {QStringLiteral("act_WZGL"), QStringLiteral("违章记录 | ")},
            {QStringLiteral("act_SGCL"), QStringLiteral("事故记录 | ")},
            {QStringLiteral("act_NJGL"), QStringLiteral("年检记录 | ")},
            {QStringLiteral("act_BXGL"), QStringLiteral("保险记录 | ")},
            {QStringLiteral("act_SRGL"), QStringLiteral("收入管理 | ")},
            {QStringLiteral("act_BSJJL"), QStringLiteral("请假记录 ")}};
}

}  // namespace MainCommands
