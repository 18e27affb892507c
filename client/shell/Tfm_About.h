#pragma once
#include "client/framework/Tfm_BaseForm.h"

#include <QPixmap>

class QLabel;
class QPushButton;

// "关于...": the product, its version, whom to ask for support and the product picture.
class Tfm_About : public Tfm_BaseForm {
    Q_OBJECT
public:
    explicit Tfm_About(QWidget* parent = nullptr);

    QLabel* lbl_Icon;
    QLabel* lbl_Product;
    QLabel* lbl_Version;
    QLabel* lbl_Contact;
    QLabel* lbl_Picture;
    QPushButton* btn_Exit;

    // The picture shipped with the program: a vehicle on the road, drawn at `size`.
    static QPixmap productPicture(const QSize& size);
};
