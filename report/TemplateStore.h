#pragma once
#include <QString>

namespace db {
class Connection;
}

namespace report {

// The workstation's copies of the report templates kept in TREPORT: the folder "report" beside
// the program, one file per code (code + ".rmf"), and in Config.ini, section Report, key = code,
// the version of the copy last downloaded (default 0). Every message goes through Msg.
class TemplateStore {
public:
    enum Scope {
        AnyTemplate,   // every row of TREPORT (print templates of the windows)
        CentreReport   // only the report centre's own reports (FLAG = 99) count as uploaded
    };

    explicit TemplateStore(db::Connection& db, QString folder = defaultFolder(), QString iniPath = QString());

    // The folder "report" beside the executable.
    static QString defaultFolder();
    const QString& folder() const { return m_folder; }
    const QString& iniPath() const { return m_ini; }
    QString filePath(const QString& code) const;
    int localVersion(const QString& code) const;

    // Before printing: a missing copy, or one older than TREPORT's VER, is downloaded silently.
    // Returns the file to print, or an empty string after telling the user why
    // ("对不起,报表文件〔code.rmf〕未上传!", "对不起,读取数据表失败!", …).
    QString fetch(const QString& code, Scope scope = AnyTemplate);

    // "报表下载": with `confirm` asks "请确认是否下载模板文件" first and says "报表下载成功!" at
    // the end; without it, silent. True when the file was written.
    bool download(const QString& code, bool confirm);

private:
    db::Connection& m_db;
    QString m_folder;
    QString m_ini;
};

}  // namespace report
