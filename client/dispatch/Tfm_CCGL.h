#pragma once
#include "client/framework/Tfm_BaseOperate.h"

class QToolButton;

// "出车记录": the trips, dispatch and return in one row. Besides the base commands the return
// command, whose caption follows the focused row: "回车登记" for a trip still out, "修改回车"
// for one returned.
class Tfm_CCGL : public Tfm_BaseOperate {
    Q_OBJECT
public:
    explicit Tfm_CCGL(QWidget* parent = nullptr);

    QToolButton* btn_Return;

    // "回车登记" / "修改回车" on the focused row.
    void registerReturn();
    // The caption and state of the return command for the focused row.
    void showReturnCommand();

protected:
    QString datasetName() const override { return QStringLiteral("dst_CCGL"); }
    QList<ListColumn> listColumns() const override;
    QString editorClass() const override { return QStringLiteral("Tfm_CCGLEdit"); }
    void OpenEditor(int mode, const QString& key) override;
    Tfm_BaseFilter* createQueryDialog() override;
};
