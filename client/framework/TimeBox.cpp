#include "client/framework/TimeBox.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>

TimeBox::TimeBox(QWidget* parent) : TimeBox(QTime(0, 0), parent) {}

TimeBox::TimeBox(const QTime& time, QWidget* parent) : QTimeEdit(time, parent) {
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
}

void TimeBox::mouseReleaseEvent(QMouseEvent* event) {
    QTimeEdit::mouseReleaseEvent(event);
    // A click into the text (not on the arrow buttons) selects the section it landed in.
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, this);
    if (event->button() == Qt::LeftButton && field.contains(event->position().toPoint()) && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
}
