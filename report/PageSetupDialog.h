/*
 * Declares a modal editor that works on its own copy of a PageSetup; the caller's object is never
 * changed.
 */
#pragma once
#include "report/Template.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace report {

// Paper, orientation and margins of one preview ("页面设置", object name fm_PageSetup).
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup& setup, QWidget* parent = nullptr);
    PageSetup setup() const;

private:
    void paperChanged();
    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_bottom;
    // The setup as passed in, the base on which setup() lays the field values.
    PageSetup m_setup;
};

}  // namespace report
