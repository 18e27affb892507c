#pragma once
#include "db/Decimal.h"
#include "db/RowSet.h"
#include "client/framework/Tfm_BaseForm.h"
#include "client/framework/Tfm_BaseSingle.h"

#include <functional>
#include <optional>

namespace db {
class Connection;
}

class DateBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A list of card top-ups: "查询：" start date "至" end date, the window's own filters, and
// "卡号：" with the framework's search box. Its add button, captioned "充值", opens the
// top-up window; top-ups are never edited or viewed, only deleted.
class Tfm_TopUpList : public Tfm_BaseSingle {
    Q_OBJECT
public:
    DateBox* dt_Start;
    DateBox* dt_End;

protected:
    explicit Tfm_TopUpList(QWidget* parent = nullptr);
    // The top-up window's class.
    virtual QString topUpClass() const = 0;
    // Adds a labelled filter before "卡号：".
    void addFilter(const QString& label, QWidget* filter);
    // The date conditions on A.OPTDATE.
    db::SqlWhere dateCondition() const;

    void OpenEditor(int mode, const QString& key) override;
    void applyListMode() override;

private:
    int m_filterAt = 0;
};

// The top-up window of a card kind: the card (chooser "◎"), the date, the balance before, the
// amount and the remark, with "充值(&S)" and "退出(&X)". It stays open for the next top-up.
class Tfm_TopUpEdit : public Tfm_BaseForm {
    Q_OBJECT
public:
    QLineEdit* edt_Code;
    QToolButton* btn_Code;
    DateBox* dt_JYDate;
    QLineEdit* edt_YE;
    QLineEdit* edt_FSE;
    QLineEdit* edt_MEMO;
    QPushButton* btn_Save;
    QPushButton* btn_Exit;

    // "充值(&S)".
    virtual void topUp() = 0;

protected:
    // `table` holds the cards (TYCARD, TETC), `chooser` is their chooser ("fm_YCard", "fm_ETC").
    Tfm_TopUpEdit(const QString& table, const QString& chooser, QWidget* parent);

    // Form building, in the window's order; the buttons come last.
    QLineEdit* cardField(const QString& name, QToolButton** button);
    void addRow(const QString& label, QWidget* field, bool required);
    void finishLayout();

    // Settles the typed number of a card box: an exact card number is taken as it is, any
    // other text goes through the chooser's look-up, which must end in a pick. Without one the
    // box is emptied and keeps the cursor. True when the box holds a card number.
    bool resolveCard(QLineEdit* box);
    // Opens the chooser for a card box; true when a card was picked.
    bool chooseCard(QLineEdit* box);
    // Reads the balance and stop flag of the card in edt_Code: the balance is shown, a missing
    // or stopped card is refused and the box emptied.
    void checkCard();
    // The trimmed amount rounded half away from zero to two places (the data module's
    // RoundTo), as it is stored and booked; 0 when it is not a number.
    db::Decimal amount() const;
    // Reads the card's balance after a top-up and tells it; the entries for the next top-up
    // are emptied.
    void finishTopUp(const QString& code);

    // The steps of "充值(&S)" that every card kind takes:
    // a number still being typed into edt_Code is settled first, as leaving the box would;
    void settleCode();
    // the number (`emptyText` when it is empty) and the date must be there;
    bool checkCodeAndDate(const QString& emptyText);
    // the amount must not be zero ("对不起,充值金额不能为空或零!");
    std::optional<db::Decimal> checkedAmount();
    // `columns` of the card `code` are read; a card that is missing or stopped is refused
    // with the window's texts;
    std::optional<db::RowSet> readCard(const QString& columns, const QString& code, const QString& missingText,
                                       const QString& stoppedText);
    // after "请确认是否充值" the top-up is written by `write`, and the new balance told.
    void recordTopUp(const std::function<void(db::Connection&)>& write, const QString& code);

    QString m_table;
    QString m_chooser;

private:
    QGridLayout* m_grid;
    int m_row = 0;
};
