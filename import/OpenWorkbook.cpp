#include "import/CompoundFile.h"
#include "import/CsvReader.h"
#include "import/ReadErrors.h"
#include "import/Workbook.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace sheets {

namespace {

std::unique_ptr<Workbook> failed(QString* error, const QString& message) {
    if (error)
        *error = message;
    return nullptr;
}

// Files read whole before their cells are known: an Excel 97-2003 workbook and a text file. A
// larger one is refused rather than taking the machine's memory (a text file takes some six
// times its size while it is split into cells).
constexpr qint64 kLargestCompoundFile = 256LL * 1024 * 1024;
constexpr qint64 kLargestTextFile = 32LL * 1024 * 1024;

bool containsName(const QStringList& names, const char* name) {
    return names.contains(QLatin1String(name), Qt::CaseInsensitive);
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(const QString& path, QString* error) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return failed(error, messages::missingFile(path));
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return failed(error, messages::unreadableFile(path));
    const QByteArray head = file.peek(8);
    const QString suffix = info.suffix().toLower();

    if (hasCompoundSignature(head)) {
        // Excel 97-2003 keeps its cells in a stream "Workbook" ("Book" for Excel 5); an
        // Excel 2007+ workbook with a password is a compound document too, its package enciphered.
        if (info.size() > kLargestCompoundFile)
            return failed(error, messages::tooLarge(path));
        CompoundFile compound;
        if (!compound.parse(file.readAll()))
            return failed(error, messages::corruptFile(path));
        file.close();
        const QStringList names = compound.names();
        if (containsName(names, "EncryptedPackage") || containsName(names, "EncryptionInfo"))
            return failed(error, messages::passwordProtected(path));
        QByteArray stream;
        if (compound.stream(QStringLiteral("Workbook"), &stream) || compound.stream(QStringLiteral("Book"), &stream))
            return openXlsWorkbook(path, stream, error);
        if (containsName(names, "Workbook") || containsName(names, "Book"))
            return failed(error, messages::corruptFile(path));
        return failed(error, messages::unsupportedKind(path));
    }
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        file.close();
        return openXlsxWorkbook(path, error);
    }
    if (suffix == u"csv" || suffix == u"txt") {
        if (info.size() > kLargestTextFile)
            return failed(error, messages::tooLarge(path));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failed(error, messages::unreadableFile(path));
        return openCsvWorkbook(path, bytes, error);
    }
    if (suffix == u"xls" || suffix == u"xlsx" || suffix == u"xlsm") {
        // Web systems often export an HTML table or an XML spreadsheet under a workbook's name.
        QByteArray start = file.peek(512);
        if (start.startsWith("\xEF\xBB\xBF"))
            start.remove(0, 3);
        if (start.trimmed().startsWith('<'))
            return failed(error, messages::markupTable(path));
        // Otherwise a workbook's extension on something else: damaged (an empty or cut file)
        // rather than of an unknown kind.
        return failed(error, messages::corruptFile(path));
    }
    return failed(error, messages::unsupportedKind(path));
}

}  // namespace sheets
