#pragma once
#include <QTimer>
#include <QWidget>

// One line of text that runs from right to left when it is wider than the widget (the
// departments with vehicles out under the status board's picture).
class ScrollingText : public QWidget {
    Q_OBJECT
public:
    explicit ScrollingText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void step();
    void updateRunning();
    QString m_text;
    QTimer m_timer;
    int m_offset = 0;
};
