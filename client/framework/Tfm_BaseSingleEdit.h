#pragma once
#include "client/framework/EditRecord.h"
#include "client/framework/FieldDef.h"
#include "client/framework/RecordWalker.h"
#include "client/framework/Tfm_BaseForm.h"

#include <QHash>

#include <functional>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
struct ListColumn;

// The record editor: loads one row by key, binds the declared fields to it, saves it in one
// statement, and in view mode walks through the list window it belongs to.
class Tfm_BaseSingleEdit : public Tfm_BaseForm {
    Q_OBJECT
public:
    enum Mode { View = EditorOptions::View, Add = EditorOptions::Add, Edit = EditorOptions::Edit };
    explicit Tfm_BaseSingleEdit(QWidget* parent = nullptr);

    // The mode, key and vehicle an opener that knows the editor only by class name asks for.
    void applyOptions(const EditorOptions& options) override;
    // What the navigation bar walks through in view mode (the list that opened the editor);
    // it must outlive the editor. Without one the bar shows no other record.
    void setWalker(RecordWalker* walker) { m_walker = walker; }

    int EditMode = View;
    QString RecordKey = QStringLiteral("-1");
    bool ForVehicle = false;
    QString VehiclePlate;
    bool SavedOnce = false;
    bool SaveOK = false;
    QString SaveMessage;

    EditRecord& record() { return m_record; }
    // The value of a record column as the fields show it now.
    QVariant value(const QString& column) const { return m_record.value(column); }
    // Sets a column and refreshes its field.
    void setValue(const QString& column, const QVariant& v);
    // The widget of a field by object name ("edt_Name") or by column.
    QWidget* field(const QString& nameOrColumn) const;
    // The fields as the window declared them (empty until the window was first shown).
    const QList<FieldDef>& fieldDefs() const { return m_fields; }
    QString text(const QString& column) const;  // trimmed text of a column's value

    QPushButton* btn_Save;
    QPushButton* btn_Continue;
    QPushButton* btn_Exit;
    QWidget* pnl_Navigate;

    // The base save ("保存(&S)": close after; "保存并添加": a new record after).
    enum SaveCommand { SaveAndClose, SaveAndAdd };
    void save(SaveCommand command);

protected:
    virtual QString datasetName() const = 0;
    virtual QList<FieldDef> fields() const = 0;
    // Defaults of a new record (after the framework set CARID/CARNO for a vehicle).
    virtual void onNewRecord() {}
    // The window's own checks, in their order; false stops the save (after a message).
    virtual bool validate() { return true; }
    // After the record is shown (mode applied).
    virtual void afterShow() {}
    // After a successful save (before the window closes or starts a new record).
    virtual void afterSave() {}
    // A field's value changed by the user.
    virtual void fieldEdited(const QString& column) { Q_UNUSED(column); }
    // Text typed into a chooser field found nothing and the chooser that opened was cancelled
    // (the field shows its value from before).
    virtual void lookupCancelled(const QString& column) { Q_UNUSED(column); }
    // After the navigation bar moved to another record of the list and it was shown.
    virtual void afterWalk() {}
    // Whether a new record opened for a vehicle (ForVehicle) takes the vehicle (RecordKey,
    // VehiclePlate) into its CARID and CARNO; a window that uses ForVehicle for another
    // purpose says no.
    virtual bool fillsVehicle() const { return true; }
    // The chooser a chooser field uses now: by default the declared one; a window whose chooser
    // (or its kind) follows another value overrides this.
    virtual FieldDef chooserOf(const FieldDef& declared) const { return declared; }
    // Whether typed text in a chooser field is looked up; false keeps the text as typed.
    virtual bool looksUp(const QString& column) const {
        Q_UNUSED(column);
        return true;
    }

    // Writes the record (after validate and the required columns). A window whose save writes
    // more than its row (messages, other rows) or must re-check the row under a lock overrides
    // this and runs its own transaction. Throwing SaveRefusal stops the save with the window's
    // own message (shown by the base once the window's transaction is over); the window stays
    // open with what was typed. A db::DbError is reported as a failed write.
    // By default the row is written in a transaction of its own; a conflict with another
    // workstation (a fuel record and a top-up booking the same card: the database keeps the
    // balance) is tried again on what that workstation committed, a few times with pauses.
    struct SaveRefusal {
        QString message;
    };
    virtual void writeRecord(db::Connection& con);

    // The standard checks of master data: code, name, and (when adding) a code that exists.
    // `kind` makes "对不起,"+kind+"编码不能为空!"; an empty kind gives "对不起,编码不能为空!".
    bool checkCodeAndName(const QString& kind, const QString& table, const QString& extraWhere = QString(),
                          const QVariantList& extraParams = {});
    // The same with the window's own two texts for an empty code and an empty name.
    bool checkCodeAndName(const QString& codeEmptyText, const QString& nameEmptyText, const QString& table,
                          const QString& extraWhere, const QVariantList& extraParams);
    // Whether a row of the table has this code; nullopt after "对不起,读取系统表失败!".
    std::optional<bool> codeExists(const QString& table, const QString& code, const QString& extraWhere = QString(),
                                   const QVariantList& extraParams = {});
    // In edit mode the code cannot change; with a code filled in, the cursor starts on the name.
    void lockCodeAndFocusName();
    // The next code after the table's newest row (empty when it has none or cannot be read).
    QString proposeCode(const QString& table, const QString& extraWhere = QString(), const QVariantList& params = {});
    // Focus the name field (or another by column).
    void focusField(const QString& column);

    // The window's checks before a save, as a table: each refuses the save with its message
    // (title "提示") and puts the cursor into its field; the first refusal stops the rest.
    struct Check {
        std::function<bool()> refused;
        QString message;
        QString focus;  // object name or column of the field the cursor goes to
    };
    // Refused while the column's trimmed text is empty.
    Check emptyCheck(const QString& column, const QString& message, const QString& focus = QString()) const;
    // Refused while the column is empty or 0.
    Check zeroCheck(const QString& column, const QString& message, const QString& focus = QString()) const;
    // Refused while a date box (not bound to the record) is empty.
    Check dateCheck(const QString& dateBox, const QString& message) const;
    bool passes(const QList<Check>& checks);

    // A field's value was set: chosen, looked up, picked from a list, or typed and left.
    // Unlike fieldEdited it does not run on every key stroke. Not while a record is viewed.
    virtual void fieldCommitted(const QString& column) { Q_UNUSED(column); }
    // The text a chooser's pick puts into its field (by default the chosen text; a field that
    // collects several picks joins them).
    virtual QString chosenText(const QString& column, const QString& chosen) {
        Q_UNUSED(column);
        return chosen;
    }

    // Run-time look of fields (by object name or column): the label's text; the field shown
    // or hidden together with its label; a field that can no longer be typed into or chosen.
    void setLabelText(const QString& nameOrColumn, const QString& text);
    void showFieldRow(const QString& nameOrColumn, bool shown);
    void lockField(const QString& nameOrColumn);
    // The opposite of lockField: the field can be typed into again and its chooser button shows.
    void unlockField(const QString& nameOrColumn);
    // The date of a date box and a time box that are not bound to the record.
    QDate boxDate(const QString& name) const;
    void setBoxDate(const QString& name, const QDate& date);
    QTime boxTime(const QString& name) const;
    void setBoxTime(const QString& name, const QTime& time);

    // The record printed with its own template (a receipt): one row under `setName`, its
    // fields captioned by `labels`, with the report variables of the lists.
    void printRecord(const QString& reportCode, const QString& setName, const QList<ListColumn>& labels);
    // A command button of the window's own, placed before "保存(&S)".
    void addCommandButton(QWidget* button);
    // A template fetched from the database on request (with its question first).
    void downloadTemplate(const QString& reportCode);

    // The form layout the fields are placed in (windows may add their own widgets).
    QGridLayout* formLayout() const { return m_grid; }
    void rebuildFields();

    void showEvent(QShowEvent* e) override;

private:
    void buildFields();
    void openRecord();
    void newRecord();
    void applyMode();
    void showRecord();
    void showField(const FieldDef& f);
    void readField(const FieldDef& f);
    const FieldDef* defOf(const QString& nameOrColumn) const;
    void chooseFor(const FieldDef& f);
    void lookupFor(const FieldDef& f);
    void navigate(int walk);
    static void makeReadOnly(QWidget* w);
    bool checkRequired();
    // Decimal fields that do not take a negative number ("对不起,费用金额不能为负数!").
    bool checkSigns();
    int gbkLimit(const QString& column) const;
    // A chosen or looked-up text as the column can hold it.
    QString fitted(const QString& column, const QString& text) const;

    EditRecord m_record;
    QList<FieldDef> m_fields;
    QHash<QString, QWidget*> m_widgets;  // object name → widget
    QHash<QString, QLabel*> m_labels;
    QGridLayout* m_grid;
    bool m_showing = false;
    bool m_shownOnce = false;
    RecordWalker* m_walker = nullptr;
};
