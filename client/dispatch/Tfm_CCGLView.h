#pragma once
#include "client/framework/Tfm_BaseSingleEdit.h"

// "出车记录": one trip read-only, dispatch and return together, with the navigation through the
// list. The caption tells whether the vehicle is back: "出车记录『未回车』" / "出车记录『已回车』".
class Tfm_CCGLView : public Tfm_BaseSingleEdit {
    Q_OBJECT
public:
    explicit Tfm_CCGLView(QWidget* parent = nullptr);

    // The request-number button: the request, read-only (nothing without a request).
    void showRequest();

protected:
    QString datasetName() const override { return QStringLiteral("dst_CCGLEdit"); }
    QList<FieldDef> fields() const override;
    void afterShow() override;
    void afterWalk() override { showCaption(); }

private:
    void showCaption();
};
