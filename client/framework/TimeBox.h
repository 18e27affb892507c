#pragma once
// A time of day typed section by section ("HH:mm:ss"). A click selects the section under the
// pointer, so the digits typed next replace it (a click on the hour of 08:30:00 and "21" gives
// 21:30:00), as they do when the box is reached with Tab or Enter; the arrow buttons and the
// wheel step the section as before.
#include <QTimeEdit>

class TimeBox : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeBox(QWidget* parent = nullptr);
    explicit TimeBox(const QTime& time, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
