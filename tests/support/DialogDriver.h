#pragma once
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <source_location>

// Catches the next modal dialog of one step of a test. While it lives, the first modal dialog
// other than `current` that becomes active is handed to `action`, which should close it (one
// the action leaves open is rejected, so the test goes on and reports instead of waiting for
// ever); later dialogs are left alone. When it goes without a dialog having come, it fails the
// test that made it, naming the line that armed it. It never outlives that test, so it cannot
// act on a later test's dialog.
//
//     ExpectDialog editor([&](QDialog* d) { ... }, &list);
//     list.editRecord();
class ExpectDialog {
public:
    explicit ExpectDialog(std::function<void(QDialog*)> action, QWidget* current = nullptr,
                          std::source_location where = std::source_location::current())
        : m_state(std::make_unique<State>()) {
        m_state->action = std::move(action);
        m_state->current = current;
        m_state->file = where.file_name();
        m_state->line = static_cast<int>(where.line());
        State* st = m_state.get();
        m_state->timer.setInterval(10);
        QObject::connect(&m_state->timer, &QTimer::timeout, [st] { st->poll(); });
        m_state->timer.start();
    }
    ExpectDialog(ExpectDialog&&) noexcept = default;
    ExpectDialog& operator=(ExpectDialog&&) = delete;
    ExpectDialog(const ExpectDialog&) = delete;
    ExpectDialog& operator=(const ExpectDialog&) = delete;
    ~ExpectDialog() {
        if (!m_state)
            return;  // moved away
        m_state->timer.stop();
        if (!m_state->caught && !QTest::currentTestFailed())
            QTest::qFail("the dialog this step expects did not open", m_state->file, m_state->line);
    }
    bool caught() const { return m_state && m_state->caught; }

private:
    struct State {
        std::function<void(QDialog*)> action;
        QPointer<QWidget> current;
        QTimer timer;
        bool caught = false;
        const char* file = "";
        int line = 0;
        void poll() {
            if (caught)
                return;
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || dlg == current.data() || !dlg->isVisible())
                return;
            caught = true;
            timer.stop();
            QPointer<QDialog> guard(dlg);
            if (action)
                action(dlg);
            if (guard && guard->isVisible())
                guard->reject();
        }
    };
    std::unique_ptr<State> m_state;
};

// While it lives, every modal dialog other than `owner` that becomes active is handed to
// `action`, which should close it; a dialog the action leaves open is rejected. It never
// outlives the step that armed it, so a dialog that does not come leaves nothing behind to
// catch a later one. For steps that open any number of dialogs (ExpectDialog expects one).
class DialogWatch : public QObject {
public:
    DialogWatch(QWidget* owner, std::function<void(QDialog*)> action) : m_owner(owner), m_action(std::move(action)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    void setOwner(QWidget* owner) { m_owner = owner; }
    void setAction(std::function<void(QDialog*)> action) { m_action = std::move(action); }
    // Class names of the dialogs handled so far, in order.
    const QStringList& seen() const { return m_seen; }

private:
    void poll() {
        if (m_busy)
            return;
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_owner || !dlg->isVisible())
            return;
        m_busy = true;
        m_seen << QString::fromLatin1(dlg->metaObject()->className());
        QPointer<QDialog> guard(dlg);
        if (m_action)
            m_action(dlg);
        if (guard && guard->isVisible())
            guard->reject();
        m_busy = false;
    }
    QPointer<QWidget> m_owner;
    std::function<void(QDialog*)> m_action;
    QTimer m_timer;
    QStringList m_seen;
    bool m_busy = false;
};
