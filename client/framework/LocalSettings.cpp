#include "client/framework/LocalSettings.h"

#include "common/IniFile.h"

#include <QtGlobal>

namespace LocalSettings {

namespace {
const QString kSysSet = QStringLiteral("SysSet");
}

int noteDays(const IniFile& ini) {
    return qMax(0, ini.readInteger(kSysSet, QStringLiteral("NoteDays"), kDefaultNoteDays));
}

int anomalyPercent(const IniFile& ini) {
    bool isNumber = false;
    const int percent = ini.readString(kSysSet, QStringLiteral("AnomalyPercent")).trimmed().toInt(&isNumber);
    return isNumber ? qBound(1, percent, 1000) : kDefaultAnomalyPercent;
}

}  // namespace LocalSettings
