#pragma once
// Qt's own dialogs and buttons (file dialogs, message box buttons, input boxes) in Chinese:
// Qt's Chinese translations, installed with the programs' packages, loaded once at start.

class QCoreApplication;

namespace StandardTexts {

// Loads qtbase_zh_CN from Qt's translations folder; false when it is not installed (the
// standard dialogs then stay in English).
bool install(QCoreApplication& app);

}  // namespace StandardTexts
