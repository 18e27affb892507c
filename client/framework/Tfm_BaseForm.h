#pragma once
#include <QDialog>
#include <QHash>

#include "client/framework/EditorOptions.h"

#include <functional>

// The base of every window: the common look and the keyboard behaviour.
//  - Enter moves the focus to the next control (grids and multi-line texts get a Tab instead);
//  - Up and Down move to the previous and next control, except in grids, lists, trees and
//    combo boxes, where they keep their own meaning.
// A window may be shown as a dialog or hosted inside a tab of the main window.
class Tfm_BaseForm : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_BaseForm(QWidget* parent = nullptr);
    ~Tfm_BaseForm() override;

    // The login dialog switches the navigation off.
    void setKeyNavigation(bool on) { m_keyNavigation = on; }
    bool keyNavigation() const { return m_keyNavigation; }

    // Hosted in a tab: no frame, fills its parent.
    void embedIn(QWidget* tabPage);
    bool isEmbedded() const { return m_embedded; }

    static const QColor& formColor();

    // Hooks of a window hosted in the main window's tabs.
    virtual void tabActivated() {}
    virtual void tabDeactivated() {}
    // The home page's animation is paused around modal dialogs.
    virtual void pauseAnimation() {}
    virtual void resumeAnimation() {}
    virtual void loadThemePicture(const QString& file) { Q_UNUSED(file); }
    // Options of an opener that knows the window by class name only; windows that are no
    // record editor ignore them.
    virtual void applyOptions(const EditorOptions& options) { Q_UNUSED(options); }
    // The operation log's window: show the history of one record (its table, key and the
    // identity a list shows for it); other windows ignore it.
    virtual void showRecordHistory(const QString& table, const QString& key, const QString& identity) {
        Q_UNUSED(table);
        Q_UNUSED(key);
        Q_UNUSED(identity);
    }

    // Enter in this control runs `action` instead of moving the focus (search boxes, the
    // password field of the login).
    void onEnter(QWidget* control, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Moves the focus along the tab order; true when it moved.
    bool moveFocus(bool forward);

private:
    bool m_keyNavigation = true;
    bool m_embedded = false;
    QHash<QWidget*, std::function<void()>> m_enterActions;
    QList<QMetaObject::Connection> m_enterWatch;
};
