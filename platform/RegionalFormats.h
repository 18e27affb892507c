#pragma once
#include <QString>

// The user's regional date and time formats. They live in a per-user formats file
// (<user config>/jy_clgl/formats.ini, or the file named by JY_FORMATS_FILE); while the file
// has no value, the formats of the system locale apply.
class RegionalFormats {
public:
    struct Formats {
        QString shortDate;
        QString longDate;
        QString time;
    };
    static QString filePath();
    static Formats current();
    static bool write(const Formats& f);
};
