/*
 * Keeps line edits within a GBK byte limit by trimming after user edits, and reads such a limit
 * from a column's description in the database, where a failure gives 0, which limit() takes as no
 * limit.
 */
#include "client/framework/TextWidth.h"

#include "common/Gbk.h"
#include "client/framework/Tfm_DM.h"
#include "common/Log.h"

#include <QLineEdit>

namespace TextWidth {

void limit(QLineEdit* box, int bytes) {
    if (bytes <= 0)
        return;
    // textEdited fires for user edits only, so the setText below does not call this handler again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, bytes](const QString& text) {
        if (gbk::byteLength(text) <= bytes)
            return;
        const int cursor = box->cursorPosition();
        box->setText(gbk::truncated(text, bytes));
        box->setCursorPosition(std::min<int>(cursor, int(box->text().size())));
        box->setModified(true);  // setText clears it; the text is still the user's
    });
}

int ofColumn(const QString& table, const QString& column) {
    try {
        // WHERE 1=0 matches no row, so the query brings back only the column's description.
        const db::RowSet r =
            Tfm_DM::instance().connection().select(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                                              QStringLiteral(" WHERE 1=0"));
        return r.columnCount() == 1 && r.columns()[0].type == db::ColumnType::Text ? r.columns()[0].length : 0;
    } catch (const db::DbError& e) {
        Log::dbFailure(lcUi(), e);
        return 0;
    }
}

}  // namespace TextWidth
