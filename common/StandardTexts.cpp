/*
 * Puts Qt's own dialog texts into Chinese by loading one translation file.
 */
#include "common/StandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace StandardTexts {

bool install(QCoreApplication& app) {
    // Owned by the application, since installTranslator does not take ownership.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace StandardTexts
