#pragma once
#include "db/SqlWhere.h"
#include "client/framework/Tfm_BaseForm.h"

#include <QDate>
#include <QHash>

#include <functional>

class DateBox;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// A query dialog of a business-record list: a date range first, then the criteria a window
// declares; OK builds FilterConditions from the filled criteria only.
class Tfm_BaseFilter : public Tfm_BaseForm {
    Q_OBJECT
public:
    // A typed or chosen criterion: what it adds when filled.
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
        QString listName;  // chooser ("fm_Dictionary", "fm_Driver", …); a text criterion with one
                           // takes the chosen name into its box
        QString chooserKind;
        // The box takes chosen entries only: it cannot be typed into, and Delete or Backspace
        // empties it and forgets the key.
        bool pickOnly = false;

        // In the style of FieldDef:
        //   Criterion::contains("收费单位：", "A.UNITNAME", "edt_Unit").from("fm_Units")
        //   Criterion::key("费用名称：", "A.TYPEID", "edt_Type", "fm_Dictionary", "011")
        static Criterion contains(const QString& label, const QString& column, const QString& name) {
            return {label, Contains, column, name, QString(), QString(), false};
        }
        static Criterion plate(const QString& label = QStringLiteral("车 牌 号：")) {
            return {label, Plate, QString(), QStringLiteral("edt_CarNo"), QString(), QString(), false};
        }
        static Criterion key(const QString& label, const QString& column, const QString& name, const QString& listName,
                             const QString& kind = QString()) {
            return {label, ChooserKey, column, name, listName, kind, true};
        }
        // The fleet, a dictionary entry of category '020', on the column that carries it.
        static Criterion fleet(const QString& label, const QString& column = QStringLiteral("B.SSCD")) {
            return key(label, column, QStringLiteral("edt_CD"), QStringLiteral("fm_Dictionary"), QStringLiteral("020"));
        }
        Criterion& from(const QString& chooser, const QString& kind = QString()) {
            listName = chooser;
            chooserKind = kind;
            return *this;
        }
    };

    // `caption` is the list's name; the dialog is captioned caption + "『查询』".
    Tfm_BaseFilter(const QString& caption, const QList<Criterion>& criteria, const QString& dateColumn = QStringLiteral("A.DTDATE"),
                   QWidget* parent = nullptr);

    DateBox* dt_Begin;
    DateBox* dt_End;
    // With times (withTimes()): the hours of the range's two ends.
    QTimeEdit* tm_Begin = nullptr;
    QTimeEdit* tm_End = nullptr;
    QPushButton* btn_OK;
    QPushButton* btn_Exit;
    QLineEdit* criterionField(const QString& name) const;
    // The criteria as declared, in the order of their fields.
    const QList<Criterion>& criteria() const { return m_criteria; }
    QLineEdit* criterionField(int index) const { return m_fields.value(index); }

    db::SqlWhere FilterConditions;

    // The date range as conditions on `column` (the end date includes its whole day).
    static db::SqlWhere dateRange(const QString& column, const QDate& begin, const QDate& end);
    // A range of instants, both ends included.
    static db::SqlWhere timeRange(const QString& column, const QDateTime& begin, const QDateTime& end);

    // The caption of the first date range ("交费日期：").
    void setDateLabel(const QString& text);
    // The first range takes times as well: from 00:00:00, up to 23:59:59.
    void withTimes();

    // Further ranges, after the criteria: dates (and times) on `column`; `prefix` is added
    // before the range's conditions when either end is filled (" AND A.MODE='周期付'").
    struct Range {
        DateBox* begin;
        DateBox* end;
        QTimeEdit* beginTime;  // nullptr without times
        QTimeEdit* endTime;
    };
    Range addRange(const QString& label, const QString& column, const QString& name, const QString& prefix = QString(),
                   bool timed = false);
    // A fixed list after the criteria; its first entry is empty (no condition). By text:
    // " AND <column> = ?" with the entry; by position: " AND coalesce(<column>,0) = ?" with the
    // entry's position less one.
    enum ListValue { ByText, ByPosition };
    QComboBox* addList(const QString& label, const QString& column, const QString& name, const QStringList& entries,
                       ListValue value = ByText);
    // A tick beside a further range: ticked, the range is emptied and disabled, and
    // `condition` (" AND A.QCDATE IS NULL") stands instead of the range's conditions.
    QCheckBox* addRangeTick(const Range& range, const QString& text, const QString& name, const QString& condition);
    // The kind a criterion's chooser opens with, taken from the dialog's other boxes when the
    // button is pressed (a card chooser limited by the payment box); empty: unlimited.
    void setChooserKind(const QString& criterionName, std::function<QString()> kind);
    // A condition for opening a criterion's chooser (another box to be filled first); when it
    // returns false the chooser stays closed (the condition tells the user why).
    void setChooserGuard(const QString& criterionName, std::function<bool()> ready);
    // Empties a criterion's box and forgets its chosen key.
    void clearCriterion(const QString& criterionName);

protected:
    // Extra conditions of a window (appended after the declared criteria).
    virtual void addConditions(db::SqlWhere& where) { Q_UNUSED(where); }
    QGridLayout* layoutGrid() const { return m_grid; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    QList<Criterion> m_criteria;
    QString m_dateColumn;
    QLabel* m_dateLabel;
    QList<QLineEdit*> m_fields;
    QList<QString> m_keys;  // chosen keys of ChooserKey criteria
    struct RangeItem {
        Range range;
        QString column;
        QString prefix;
        QHBoxLayout* row = nullptr;
        QCheckBox* tick = nullptr;
        QString tickCondition;
    };
    QHash<int, std::function<QString()>> m_chooserKinds;  // by criterion
    QHash<int, std::function<bool()>> m_chooserGuards;    // by criterion
    QList<RangeItem> m_ranges;
    struct ListItem {
        QComboBox* box;
        QString column;
        ListValue value;
    };
    QList<ListItem> m_lists;
    QGridLayout* m_grid;
    int m_nextRow = 0;
};
