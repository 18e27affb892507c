#pragma once
#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A date field that may be empty: typed as "yyyy-MM-dd" or picked from a calendar with the
// buttons "今天" (today) and "清除" (clear).
class DateBox : public QWidget {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    QDate date() const;  // invalid when empty or not a date
    bool isEmpty() const;
    void setDate(const QDate& d);  // an invalid date empties the box
    void clear() { setDate(QDate()); }
    void setReadOnly(bool ro);
    QLineEdit* lineEdit() const { return m_edit; }

signals:
    void dateChanged(const QDate& date);

private:
    void popup();
    QLineEdit* m_edit;
    QToolButton* m_button;
};
