#pragma once
#include <QColor>
#include <QFrame>

class QLabel;

// A figure of the home page: a caption over a large value, with an accent colour; clickable
// when it opens something.
class StatTile : public QFrame {
    Q_OBJECT
public:
    StatTile(const QString& name, const QString& caption, const QColor& accent, QWidget* parent = nullptr);
    void setValue(const QString& text);
    QString value() const;
    QString caption() const;
    void setClickable(bool on);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QLabel* m_caption;
    QLabel* m_value;
    bool m_clickable = false;
};
