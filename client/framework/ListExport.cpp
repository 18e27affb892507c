#include "client/framework/ListExport.h"

#include "db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace ListExport {

namespace {

// Excel refuses sheet names longer than 31 characters or with any of []:*?/\ in them.
QByteArray sheetNameFor(const QString& name) {
    QString s = name.trimmed();
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        s.replace(c, u'_');
    // An empty name would not serve as a title, so a fixed one stands in; "a/b" becomes "a_b".
    if (s.isEmpty())
        s = QStringLiteral("数据");
    // The cut counts characters, so it comes before the conversion to UTF-8, where one character
    // can take several bytes.
    return s.left(31).toUtf8();
}

lxw_datetime toExcel(const QDate& d, const QTime& t) {
    lxw_datetime x{};
    x.year = d.year();
    x.month = d.month();
    x.day = d.day();
    x.hour = t.hour();
    x.min = t.minute();
    // Milliseconds become a fraction of the second: 5 s and 250 ms give 5.25.
    x.sec = t.second() + t.msec() / 1000.0;
    return x;
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        // The type must be Decimal itself; text that could be converted to one stays text.
        return v.canConvert<db::Decimal>() && v.userType() == qMetaTypeId<db::Decimal>();
    }
}

double numberOf(const QVariant& v) {
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    return v.toDouble();
}

}  // namespace

QString excelNumberFormat(const QString& pattern) {
    // Only the first section is used, as Excel puts the minus on negative numbers itself:
    // "0.00##;-0.00##" gives "0.00##".
    const QString first = pattern.section(u';', 0, 0).trimmed();
    if (first.isEmpty())
        return QStringLiteral("General");
    const int dot = first.indexOf(u'.');
    // With optional places alone, such as "0.##", Excel would show 5 as "5.", so its general
    // format is used; "0.00##" and "0" are kept.
    if (dot >= 0 && !first.mid(dot + 1).contains(u'0'))
        return QStringLiteral("General");
    return first;
}

bool writeXlsx(const QString& path, const QString& sheetName, const QList<ListColumn>& columns, const db::RowSet& rows,
               QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to the file as they are written
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return fail(QStringLiteral("无法创建文件 ") + path);
    const QByteArray name = sheetNameFor(sheetName);
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());

    lxw_format* header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_bg_color(header, 0xE8E8E8);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* stampFormat = workbook_add_format(wb);
    format_set_num_format(stampFormat, "yyyy-mm-dd hh:mm:ss");
    lxw_format* timeFormat = workbook_add_format(wb);
    format_set_num_format(timeFormat, "hh:mm:ss");
    // Columns with the same pattern share one format object; the workbook owns the formats and
    // frees them on closing.
    QHash<QString, lxw_format*> numberFormats;
    auto numberFormat = [&](const QString& pattern) -> lxw_format* {
        const QString f = excelNumberFormat(pattern);
        if (f == QStringLiteral("General"))
            return nullptr;  // the cell's own default
        auto it = numberFormats.find(f);
        if (it == numberFormats.end()) {
            lxw_format* nf = workbook_add_format(wb);
            format_set_num_format(nf, f.toUtf8().constData());
            it = numberFormats.insert(f, nf);
        }
        return it.value();
    };

    struct Out {
        int index;  // result column
        const ListColumn* column;
        lxw_format* number;
    };
    QList<Out> out;
    // The column pointers refer to the caller's list, which outlives this call. Field lookup and
    // format are settled once here instead of for every cell.
    for (const ListColumn& c : columns)
        out << Out{rows.indexOf(c.field), &c, numberFormat(c.format)};

    for (int c = 0; c < out.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), out[c].column->caption.toUtf8().constData(), header);
        // The list's width is divided by 7 to get Excel's character units and kept between 6 and
        // 60: 140 gives 20, while 21 gives 6.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(6.0, out[c].column->width / 7.0, 60.0), nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);

    for (int r = 0; r < rows.rowCount(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < out.size(); ++c) {
            // A field the result lacks keeps its heading and leaves its cells blank.
            if (out[c].index < 0)
                continue;
            const QVariant v = rows.value(r, out[c].index);
            const ListColumn& col = *out[c].column;
            const lxw_col_t x = lxw_col_t(c);
            // This stands before the null test because an empty value still has a text here. With
            // two texts, 1 shows the second, while 2 is out of range and shows as "2".
            if (!col.valueTexts.isEmpty()) {
                // a code shows its text; an empty value counts as 0
                const int n = v.isValid() && !v.isNull() ? v.toInt() : 0;
                const QString t = n >= 0 && n < col.valueTexts.size() ? col.valueTexts[n] : v.toString();
                if (!t.isEmpty())
                    worksheet_write_string(ws, row, x, t.toUtf8().constData(), nullptr);
                continue;
            }
            if (!v.isValid() || v.isNull())
                continue;
            // Check columns come before the type tests, or their integers would be written as
            // numbers; 1 is true and every other value false.
            if (col.check) {
                worksheet_write_boolean(ws, row, x, v.toInt() == 1, nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                lxw_datetime d = toExcel(v.toDate(), QTime(0, 0));
                worksheet_write_datetime(ws, row, x, &d, dateFormat);
            } else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime t = v.toDateTime();
                lxw_datetime d = toExcel(t.date(), t.time());
                worksheet_write_datetime(ws, row, x, &d, stampFormat);
            } else if (v.typeId() == QMetaType::QTime) {
                lxw_datetime d = toExcel(QDate(2000, 1, 1), v.toTime());
                // With the date parts at zero the library stores only the fraction of the day, so
                // 06:00 becomes 0.25; the date passed above is a mere filler.
                d.year = d.month = d.day = 0;  // a time of day alone
                worksheet_write_datetime(ws, row, x, &d, timeFormat);
            } else if (v.typeId() == QMetaType::Bool) {
                worksheet_write_boolean(ws, row, x, v.toBool(), nullptr);
            } else if (isNumber(v)) {
                // Excel keeps numbers as doubles, so a Decimal is converted and the format decides
                // the places shown.
                worksheet_write_number(ws, row, x, numberOf(v), out[c].number);
            } else {
                const QString t = v.toString();
                // Empty text leaves the cell truly blank.
                if (!t.isEmpty())
                    worksheet_write_string(ws, row, x, t.toUtf8().constData(), nullptr);
            }
        }
    }
    // The heading is row 0, so the last data row equals the row count: 10 records give rows 0 to
    // 10. Without columns the last column would be -1.
    if (!out.isEmpty())
        worksheet_autofilter(ws, 0, 0, lxw_row_t(rows.rowCount()), lxw_col_t(out.size() - 1));
    // Closing assembles the file and frees the workbook even on failure, so wb must not be used
    // afterwards. A full disk or a locked target is reported here.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(e)) + QStringLiteral(": ") + path);
    return true;
}

}  // namespace ListExport
