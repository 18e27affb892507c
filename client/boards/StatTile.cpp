/*
 * Builds a framed tile from two labels and turns a left click on it into clicked(). The labels
 * hold the texts themselves, so the getters read them back from there. Clicks are reported only
 * after setClickable(true), which also changes the cursor.
 */
#include "client/boards/StatTile.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

StatTile::StatTile(const QString& name, const QString& caption, const QColor& accent, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    // The #name selector keeps this border off the two labels, since QLabel is itself a QFrame.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: #f7f9fc; border: none; border-left: 4px solid %2; border-radius: 4px; }")
                      .arg(name, accent.name()));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 6, 8, 6);
    v->setSpacing(0);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(name + QStringLiteral("_Caption"));
    m_caption->setStyleSheet(QStringLiteral("color: #6b7487; font-size: 9pt;"));
    m_value = new QLabel(this);
    m_value->setObjectName(name + QStringLiteral("_Value"));
    m_value->setStyleSheet(QStringLiteral("color: %1; font-size: 15pt; font-weight: bold;").arg(accent.darker(110).name()));
    v->addWidget(m_caption);
    v->addWidget(m_value);
}

void StatTile::setValue(const QString& text) {
    m_value->setText(text);
}

QString StatTile::value() const {
    return m_value->text();
}

QString StatTile::caption() const {
    return m_caption->text();
}

void StatTile::setClickable(bool on) {
    m_clickable = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StatTile::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    // A release outside the tile does not count, so a press can be taken back by dragging away.
    if (m_clickable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}
