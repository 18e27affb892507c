#include "import/ReadErrors.h"

#include <QFileInfo>

namespace sheets::messages {

namespace {
// A path ending in a slash has no file name; the whole path is then shown so that the brackets are
// not left empty.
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
    // Index 0 is shown as sheet 1.
    return QStringLiteral("对不起,EXCEL表〔%1〕不存在!").arg(index + 1);
}

QString missingSheet(const QString& name) {
    return QStringLiteral("对不起,EXCEL表〔%1〕不存在!").arg(name);
}

QString unreadableSheet(const QString& sheetName) {
    return QStringLiteral("对不起,EXCEL表〔%1〕读取失败,文件可能已损坏!").arg(sheetName);
}

// Serves files over a size limit as well as workbooks whose declared sheet dimensions are
// implausible, hence the broad wording.
QString tooLarge(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕过大或已损坏(解压后的内容超出了导入的限制),无法导入!").arg(fileName(path));
}

// The figure of about two million cells is fixed text, so it must be changed together with the
// limit it describes.
QString tooManyCells(const QString& sheetName) {
    return QStringLiteral("对不起,EXCEL表〔%1〕的数据过多,超出了导入的限制(约200万个单元格),请分成几个文件导入!").arg(sheetName);
}

QString markupDeclarations(const QString& path) {
    return QStringLiteral("对不起,数据源文件〔%1〕含有文档类型定义(DTD)或实体引用,不予导入!请在Excel中另存为Excel工作簿后再导入!")
        .arg(fileName(path));
}

QString unknownEncoding(const QString& path, int line) {
    // Each arg call fills the lowest-numbered marker left, so the file name must be given before
    // the line number.
    return QStringLiteral("对不起,数据源文件〔%1〕第%2行的文字编码无法识别(既不是UTF-8也不是GBK),请另存为UTF-8编码的CSV文件后再导入!")
        .arg(fileName(path))
        .arg(line);
}

QString openQuote(const QString& path, int line) {
    return QStringLiteral("对不起,数据源文件〔%1〕第%2行的引号没有结束,无法导入!").arg(fileName(path)).arg(line);
}

}  // namespace sheets::messages
