/*
 * Shows a page setup in form fields and gives back an edited copy of it. The constructor builds
 * the fields, fills them from the given setup and connects the signals; from then on a change of
 * paper runs paperChanged(), which refreshes the two size fields and decides whether they can be
 * edited. The OK button reads the fields through setup(), checks the result and accepts the dialog
 * only when it can be printed on. A caller reads setup() after the dialog was accepted.
 */
#include "report/PageSetupDialog.h"

#include "common/Msg.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Holds one decimal, so 12.34 becomes 12.3 on entry; negative values cannot be entered. The object
// name is what the field is found by from outside.
QDoubleSpinBox* millimetres(const QString& name, double max, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(1);
    s->setSuffix(QStringLiteral(" 毫米"));
    return s;
}

QString paperCaption(const QString& name) {
    return name == QLatin1String("Custom") ? QStringLiteral("自定义") : name;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const PageSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup) {
    setObjectName(QStringLiteral("fm_PageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("cmb_Paper"));
    // The caption is only for display. The name itself goes into the item data, which every lookup
    // here uses, so a caption can change without touching the logic.
    for (const QString& n : PageSetup::paperNames())
        m_paper->addItem(paperCaption(n), n);
    m_width = millimetres(QStringLiteral("edt_Width"), 2000, paperBox);
    m_height = millimetres(QStringLiteral("edt_Height"), 2000, paperBox);
    paperForm->addRow(QStringLiteral("纸张大小："), m_paper);
    paperForm->addRow(QStringLiteral("宽　　度："), m_width);
    paperForm->addRow(QStringLiteral("高　　度："), m_height);

    auto* orientBox = new QGroupBox(QStringLiteral("方向"), this);
    auto* orientRow = new QHBoxLayout(orientBox);
    m_portrait = new QRadioButton(QStringLiteral("纵向"), orientBox);
    m_portrait->setObjectName(QStringLiteral("rb_Portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"), orientBox);
    m_landscape->setObjectName(QStringLiteral("rb_Landscape"));
    orientRow->addWidget(m_portrait);
    orientRow->addWidget(m_landscape);

    auto* marginBox = new QGroupBox(QStringLiteral("页边距"), this);
    auto* marginForm = new QFormLayout(marginBox);
    m_left = millimetres(QStringLiteral("edt_Left"), 200, marginBox);
    m_top = millimetres(QStringLiteral("edt_Top"), 200, marginBox);
    m_right = millimetres(QStringLiteral("edt_Right"), 200, marginBox);
    m_bottom = millimetres(QStringLiteral("edt_Bottom"), 200, marginBox);
    marginForm->addRow(QStringLiteral("左："), m_left);
    marginForm->addRow(QStringLiteral("上："), m_top);
    marginForm->addRow(QStringLiteral("右："), m_right);
    marginForm->addRow(QStringLiteral("下："), m_bottom);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(paperBox);
    main->addWidget(orientBox);
    main->addWidget(marginBox);
    main->addLayout(buttons);

    // findData() gives -1 for a paper that is not in the list; the first entry is chosen then
    // instead of leaving the box empty.
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(setup.paper)));
    m_width->setValue(setup.paperWidth);
    m_height->setValue(setup.paperHeight);
    (setup.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_left->setValue(setup.left);
    m_top->setValue(setup.top);
    m_right->setValue(setup.right);
    m_bottom->setValue(setup.bottom);
    // Called by hand because the signal is connected only below: it sets the enabled state of the
    // size fields and, for a named paper, replaces the sizes just filled in.
    paperChanged();

    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The constructor's parameter has the same name as the method and hides it, hence the
        // explicit this.
        const PageSetup s = this->setup();
        if (s.paperWidth <= 0 || s.paperHeight <= 0) {
            Msg::info(QStringLiteral("对不起,纸张的宽度和高度不能为零!"));
            return;
        }
        // Both directions need at least 10 left for content. On a failed check the dialog stays
        // open with the entries kept.
        if (s.contentWidth() < 10 || s.contentHeight() < 10) {
            Msg::info(QStringLiteral("对不起,页边距太大,纸张上没有可打印的地方!"));
            return;
        }
        accept();
    });
}

// For a named paper the sizes come from a throwaway PageSetup, so m_setup stays untouched. Going
// from A4 to "Custom" leaves the A4 numbers in the fields as a starting point.
void PageSetupDialog::paperChanged() {
    const QString name = m_paper->currentData().toString();
    const bool custom = name == QLatin1String("Custom");
    PageSetup probe;
    if (!custom && probe.setPaper(name)) {
        m_width->setValue(probe.paperWidth);
        m_height->setValue(probe.paperHeight);
    }
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

// Starts from the setup given to the constructor, so whatever the dialog has no field for is
// carried over unchanged.
PageSetup PageSetupDialog::setup() const {
    PageSetup s = m_setup;
    const QString name = m_paper->currentData().toString();
    s.setPaper(name);
    // Only a custom size is read from the fields, and after setPaper(), so that the typed numbers
    // win. A named paper keeps the sizes of setPaper(), not those rounded to one decimal by the
    // fields.
    if (name == QLatin1String("Custom")) {
        s.paperWidth = m_width->value();
        s.paperHeight = m_height->value();
    }
    s.landscape = m_landscape->isChecked();
    s.left = m_left->value();
    s.top = m_top->value();
    s.right = m_right->value();
    s.bottom = m_bottom->value();
    return s;
}

}  // namespace report
