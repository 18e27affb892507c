#pragma once
#include "SqlWhere.h"
#include "Tfm_BaseForm.h"

#include <QDate>

class DateBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

// A query dialog of a business-record list: a date range first, then the criteria a window
// declares; OK builds FilterConditions from the filled criteria only.
class Tfm_BaseFilter : public Tfm_BaseForm {
    Q_OBJECT
public:
    // What a criterion adds when filled.
    struct Criterion {
        enum Kind {
            Contains,   // " AND <column> containing ?" with the trimmed text
            Equals,     // " AND <column> = ?" with the trimmed text
            Plate,      // " AND B.CODE containing ?" (vehicle chooser)
            ChooserKey  // " AND <column> = ?" with the key chosen (chooser `listName`, include-stopped)
        };
        QString label;
        Kind kind = Contains;
        QString column;
        QString name;      // object name of the field
        QString listName;  // chooser ("fm_Dictionary", "fm_Driver", …)
        QString chooserKind;
    };

    // `caption` is the list's name; the dialog is captioned caption + "『查询』".
    Tfm_BaseFilter(const QString& caption, const QList<Criterion>& criteria, const QString& dateColumn = QStringLiteral("A.DTDATE"),
                   QWidget* parent = nullptr);

    DateBox* dt_Begin;
    DateBox* dt_End;
    QPushButton* btn_OK;
    QPushButton* btn_Exit;
    QLineEdit* criterionField(const QString& name) const;
    // The criteria as declared, in the order of their fields.
    const QList<Criterion>& criteria() const { return m_criteria; }
    QLineEdit* criterionField(int index) const { return m_fields.value(index); }

    db::SqlWhere FilterConditions;

    // The date range as conditions on `column` (the end date includes its whole day).
    static db::SqlWhere dateRange(const QString& column, const QDate& begin, const QDate& end);

protected:
    // Extra conditions of a window (appended after the declared criteria).
    virtual void addConditions(db::SqlWhere& where) { Q_UNUSED(where); }
    QGridLayout* layoutGrid() const { return m_grid; }

private:
    void ok();
    QList<Criterion> m_criteria;
    QString m_dateColumn;
    QList<QLineEdit*> m_fields;
    QList<QString> m_keys;  // chosen keys of ChooserKey criteria
    QGridLayout* m_grid;
};
