#include "ReadErrors.h"

#include <QFileInfo>

namespace sheets::messages {

namespace {
QString fileName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}
}  // namespace

QString missingFile(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕不存在!").arg(fileName(path));
}

QString unreadableFile(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕无法读取!").arg(fileName(path));
}

QString corruptFile(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕已损坏,无法打开!").arg(fileName(path));
}

QString passwordProtected(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕设有密码,请在Excel中取消密码并保存后再导入!").arg(fileName(path));
}

QString unsupportedKind(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕不是EXCEL文件(.xls、.xlsx)或CSV文件!").arg(fileName(path));
}

QString markupTable(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕是网页或XML格式的表格,请在Excel中另存为Excel工作簿后再导入!").arg(fileName(path));
}

QString missingSheet(int index) {
    return QStringLiteral("对不起,EXCEL表〔%1〕不存在!").arg(index + 1);
}

QString unreadableSheet(const QString& sheetName) {
    return QStringLiteral("对不起,EXCEL表〔%1〕读取失败,文件可能已损坏!").arg(sheetName);
}

}  // namespace sheets::messages
