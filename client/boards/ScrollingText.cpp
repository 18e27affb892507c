/*
 * Moves a line of text by shifting where it is drawn. New text, showing and resizing go through
 * updateRunning(), which lets the timer run only while the widget is visible and the text too
 * wide. Each step() changes m_offset, and paintEvent() draws the text that far to the left.
 */
#include "client/boards/ScrollingText.h"

#include <QPainter>

ScrollingText::ScrollingText(QWidget* parent) : QWidget(parent) {
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, &ScrollingText::step);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScrollingText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_offset = 0;
    updateRunning();
    update();
}

QSize ScrollingText::sizeHint() const {
    return QSize(200, fontMetrics().height() + 6);
}

void ScrollingText::step() {
    const int w = fontMetrics().horizontalAdvance(m_text);
    m_offset += 1;
    // A 300 pixel text in a 200 pixel widget moves up to offset 340; the next step jumps to -200,
    // so it enters again at the right edge.
    if (m_offset > w + 40)
        m_offset = -width();
    update();
}

void ScrollingText::updateRunning() {
    const bool runs = isVisible() && fontMetrics().horizontalAdvance(m_text) > width();
    if (runs && !m_timer.isActive())
        m_timer.start();
    else if (!runs) {
        m_timer.stop();
        m_offset = 0;
    }
}

void ScrollingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect().adjusted(0, 0, 0, 0);
    p.drawText(r.adjusted(-m_offset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_text);
}

void ScrollingText::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    updateRunning();
}

void ScrollingText::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    m_timer.stop();
}

void ScrollingText::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    updateRunning();
}
