#include "report/TemplateStore.h"

#include "db/Connection.h"
#include "common/IniFile.h"
#include "common/Msg.h"
#include "common/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace report {

namespace {

const QString kSection = QStringLiteral("Report");

QString notUploaded(const QString& code) {
    return QStringLiteral("对不起,报表文件〔") + code + QStringLiteral(".rmf〕未上传!");
}

}  // namespace

// The store keeps a reference to the connection, which must outlive it; an empty iniPath selects
// the default ini file.
TemplateStore::TemplateStore(db::Connection& db, QString folder, QString iniPath)
    : m_db(db), m_folder(std::move(folder)), m_ini(iniPath.isEmpty() ? IniFile::defaultPath() : std::move(iniPath)) {}

QString TemplateStore::defaultFolder() {
    return QDir(IniFile::programDir()).filePath(QStringLiteral("report"));
}

QString TemplateStore::filePath(const QString& code) const {
    return QDir(m_folder).filePath(code + QStringLiteral(".rmf"));
}

int TemplateStore::localVersion(const QString& code) const {
    return IniFile(m_ini).readInteger(kSection, code, 0);
}

QString TemplateStore::fetch(const QString& code, Scope scope) {
    QDir().mkpath(m_folder);
    if (code.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表编码不能为空!"));
        return QString();
    }
    const QString path = filePath(code);
    if (QFileInfo::exists(path)) {
        db::RowSet r;
        try {
            r = m_db.select(scope == CentreReport ? QStringLiteral("SELECT VER FROM TREPORT WHERE FLAG=99 AND CODE=?")
                                                  : QStringLiteral("SELECT VER FROM TREPORT WHERE CODE=?"),
                            {code});
        } catch (const db::DbError& e) {
            Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcReport());
            return QString();
        }
        if (r.isEmpty()) {
            Msg::info(notUploaded(code));
            return QString();
        }
        // A code without an ini entry counts as version 0. A recorded 3 against VER 4 downloads,
        // while 4 against 4 keeps the file.
        if (localVersion(code) < r.value(0, 0).toInt())
            download(code, false);
    } else {
        download(code, false);
    }
    // The file itself decides the result: when a refresh fails, the older copy is still in place
    // and its path is returned.
    return QFileInfo::exists(path) ? path : QString();
}

bool TemplateStore::download(const QString& code, bool confirm) {
    if (code.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表编码不能为空!"));
        return false;
    }
    db::RowSet r;
    try {
        r = m_db.select(QStringLiteral("SELECT VER,REPORT FROM TREPORT WHERE CODE=?"), {code});
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取数据表失败!"), e, lcReport());
        return false;
    }
    const QByteArray content = r.isEmpty() ? QByteArray() : r.value(0, 1).toByteArray();
    if (content.isEmpty()) {
        Msg::info(notUploaded(code));
        return false;
    }
    if (confirm && !Msg::ask(QStringLiteral("请确认是否下载模板文件")))
        return false;
    QDir().mkpath(m_folder);
    // The old copy is replaced only once the new one is completely written.
    QSaveFile f(filePath(code));
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) {
        Msg::info(QStringLiteral("对不起,报表文件〔") + code + QStringLiteral(".rmf〕保存失败!"));
        return false;
    }
    // The version is written after commit() has succeeded; recorded earlier, a failed save would
    // leave the old file marked as current and fetch() would stop refreshing it.
    IniFile(m_ini).writeInteger(kSection, code, r.value(0, 0).toInt());
    if (confirm)
        Msg::info(QStringLiteral("报表下载成功!"));
    return true;
}

}  // namespace report
