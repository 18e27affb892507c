#pragma once
#include "tour/ContactSheet.h"
#include "tour/ModalCatcher.h"
#include "tour/TourMessages.h"
#include "client/framework/Tfm_DM.h"

#include <QPixmap>
#include <QStringList>

#include <functional>
#include <memory>

class Tfm_BaseList;
class Tfm_MainNew;
struct MainCommand;
class Tfm_Note;

// The walk through the client: signs in as ADMIN the way the client does, opens the main
// window, every list window as a tab (with its editor in edit and add mode and its print
// preview), every dialog of the main window's commands and every other registered window,
// and puts a picture of each on the contact sheet.
class Tour {
public:
    // `only`: class names to visit (empty: all).
    Tour(ContactSheet& sheet, QString iniPath, QStringList only);
    ~Tour();

    // False when the sign-in failed (the sheet says why).
    bool run();

private:
    bool wanted(const QString& className) const;
    // A new entry of the sheet; messages go into it from now on.
    Shot& begin(const Shot& shot);
    // Runs `open`, which opens a modal dialog; the first one becomes the picture of `shot`.
    void expectDialog(Shot& shot, const std::function<void()>& open);
    void guarded(Shot& shot, const std::function<void()>& work);
    void onModal(QWidget* dialog);
    void shoot(Shot& shot, QWidget* window);
    // The other pages of the window's tab widgets, each as an entry after `first`.
    // Every other page of the window's tab widgets (those inside `within`, when given).
    void shootPages(const Shot& first, QWidget* window, QWidget* within = nullptr);
    // The reminder centre on each kind that has items.
    void shootKinds(const Shot& first, Tfm_Note* note);
    void settle(int ms = 250);
    void finish(Shot& shot);

    bool signIn();
    void mainWindow();
    void tabs();
    void listExtras(Tfm_BaseList* list, const MainCommand& command);
    void dialogs();
    // The import windows, each with a scheme chosen and a run of a few rows done.
    void imports();
    void others();

    ContactSheet& m_sheet;
    QString m_ini;
    QStringList m_only;
    TourMessages m_messages;
    ModalCatcher m_catcher;
    Tfm_DM m_dm;
    std::unique_ptr<Tfm_MainNew> m_main;
    QPixmap m_mainPicture;      // shown by the picture viewer, which needs a picture
    Shot* m_current = nullptr;  // the entry messages and unexpected dialogs belong to
    Shot* m_pending = nullptr;  // the entry waiting for the next modal dialog
};
