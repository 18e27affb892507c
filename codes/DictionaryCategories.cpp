/*
 * Keeps the fixed list of category names and codes, and finds a code by walking that same list, so
 * the order shown and the codes looked up have one source.
 */
#include "codes/DictionaryCategories.h"

namespace Codes {

const QList<QPair<QString, QString>>& dictionaryCategories() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is not that of the codes: 010 stands before 009.
    static const QList<QPair<QString, QString>> c = {
        {QStringLiteral("民族"), QStringLiteral("001")},     {QStringLiteral("籍贯"), QStringLiteral("002")},
        {QStringLiteral("学历"), QStringLiteral("003")},     {QStringLiteral("职务"), QStringLiteral("004")},
        {QStringLiteral("车辆颜色"), QStringLiteral("005")}, {QStringLiteral("车辆品牌"), QStringLiteral("006")},
        {QStringLiteral("车辆型号"), QStringLiteral("007")}, {QStringLiteral("车辆类型"), QStringLiteral("008")},
        {QStringLiteral("油料标号"), QStringLiteral("010")}, {QStringLiteral("维修类别"), QStringLiteral("009")},
        {QStringLiteral("费用项目"), QStringLiteral("011")}, {QStringLiteral("保养类别"), QStringLiteral("012")},
        {QStringLiteral("违章项目"), QStringLiteral("013")}, {QStringLiteral("保险种类"), QStringLiteral("014")},
        {QStringLiteral("请假类别"), QStringLiteral("015")}, {QStringLiteral("收入项目"), QStringLiteral("016")},
        {QStringLiteral("目 的 地"), QStringLiteral("017")}, {QStringLiteral("计量单位"), QStringLiteral("018")},
        {QStringLiteral("维保项目"), QStringLiteral("019")}, {QStringLiteral("车队信息"), QStringLiteral("020")},
        {QStringLiteral("出车原因"), QStringLiteral("021")}, {QStringLiteral("停放位置"), QStringLiteral("022")}};
    return c;
}

QString dictionaryCategoryCode(const QString& name) {
    // The list spells this one name with blanks between its characters, so the plain spelling is
    // turned into that form first. Other names must match exactly once trimmed.
    const QString t = name.trimmed() == QStringLiteral("目的地") ? QStringLiteral("目 的 地") : name.trimmed();
    for (const auto& [n, code] : dictionaryCategories())
        if (n == t)
            return code;
    return QString();
}

}  // namespace Codes
