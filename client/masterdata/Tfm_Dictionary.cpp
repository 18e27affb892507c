#include "client/masterdata/Tfm_Dictionary.h"

#include "codes/DictionaryCategories.h"
#include "common/Msg.h"
#include "client/framework/References.h"
#include "client/framework/Tfm_DM.h"
#include "client/framework/WindowRegistry.h"
#include "common/Log.h"
#include "client/masterdata/DictionaryBook.h"
#include "client/framework/RecordStore.h"
#include "schema/Columns.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

const QList<QPair<QString, QString>>& Tfm_Dictionary::categories() {
    return Codes::dictionaryCategories();
}

Tfm_Dictionary::Tfm_Dictionary(QWidget* parent) : Tfm_BaseSingle(parent) {
    setObjectName(QStringLiteral("fm_Dictionary"));
    setWindowTitle(QStringLiteral("系统字典"));
    RightCode = QStringLiteral("0501");
    ReportCode = QStringLiteral("02001");
    cmb_Type = new QComboBox(this);
    cmb_Type->setObjectName(QStringLiteral("cmb_Type"));
    cmb_Type->setFocusPolicy(Qt::ClickFocus);
    // The box is filled before the signal is connected. The first item added to an empty box
    // becomes current and emits currentIndexChanged, which would otherwise run the handler during
    // construction.
    for (const auto& [text, code] : categories())
        cmb_Type->addItem(text, code);
    // value(0) gives a null action for an empty toolbar, and insertWidget() then appends the box
    // instead of placing it first.
    tb_List->insertWidget(tb_List->actions().value(0), cmb_Type);
    connect(cmb_Type, &QComboBox::currentIndexChanged, this, [this] {
        // Column 3 is the position of NUMFIELD in listColumns(), counted from 0, so moving columns
        // there means changing this number.
        gd_List->setColumnHidden(3, true);  // NUMFIELD is hidden whenever the category changes
        if (isOpen())
            LoadList();
    });
    // The import hangs off the add button; it opens without a right check.
    addImportCommand(QStringLiteral("Tfm_DicInport"));
}

QString Tfm_Dictionary::categoryCode() const {
    return cmb_Type->currentData().toString();
}

void Tfm_Dictionary::selectCategory(const QString& code) {
    // findData() gives -1 for an unknown code; the current category then stays as it is.
    const int i = cmb_Type->findData(code);
    if (i >= 0)
        cmb_Type->setCurrentIndex(i);
}

// A caller that wants entries of one kind passes the category code, for example "004" for 职务. The
// box is then locked so that the user cannot pick from another category. An empty kind leaves the
// choice free.
void Tfm_Dictionary::applyChooserKind(const QString& kind, const QString&) {
    if (kind.isEmpty())
        return;
    selectCategory(kind);
    cmb_Type->setEnabled(false);
}

QList<ListColumn> Tfm_Dictionary::listColumns() const {
    using C = ListColumn;
    return {C::text(col::TDICTIONARY::CODE, QStringLiteral("编码")).count(),
            C::text(col::TDICTIONARY::NAME, QStringLiteral("名称")).width(180),
            C::text(col::TDICTIONARY::PY, QStringLiteral("助记码")),
            C::number(col::TDICTIONARY::NUMFIELD, QStringLiteral("数值"), QStringLiteral("0.####")).width(90).hidden(),
            C::text(col::TDICTIONARY::STOP, QStringLiteral("是否停用")).width(70).check()};
}

db::SqlWhere Tfm_Dictionary::conditions() const {
    if (cmb_Type->currentIndex() < 0)
        cmb_Type->setCurrentIndex(0);
    db::SqlWhere w(QStringLiteral(" AND A.CCODE=?"), {categoryCode()});
    w.add(searchCondition());
    if (categoryCode() == QStringLiteral("020")) {
        const Tfm_DM& dm = Tfm_DM::instance();
        if (dm.session().FleetFilter.trimmed().compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0) {
            const QList<qint64> keys = dm.FleetKeys();
            if (keys.isEmpty()) {
                w.add(QStringLiteral(" AND 1=0"));
            } else {
                QVariantList p;
                for (qint64 k : keys)
                    p << k;
                w.add(QStringLiteral(" AND coalesce(A.AUTOID,0) in (") + db::SqlWhere::placeholders(keys.size()) + u')', p);
            }
        }
    }
    if (hidesStopped())
        w.add(stopCondition());
    return w;
}

bool Tfm_Dictionary::beforeAdd() {
    // The editor takes its CCODE from the selected category, so a record cannot be started without
    // one.
    if (cmb_Type->currentIndex() < 0) {
        Msg::info(QStringLiteral("对不起,请先选择字典类型!"));
        return false;
    }
    return true;
}

bool Tfm_Dictionary::beforeEdit() {
    if (currentValue(col::TDICTIONARY::STOP).toInt() == 2) {
        Msg::info(QStringLiteral("对不起,当前为系统内置记录,不能编辑!"));
        return false;
    }
    return true;
}

bool Tfm_Dictionary::CheckBeforeDelete(const QList<int>& rows) {
    struct Use {
        QString category, table, column, prefix, text;
    };
    static const QList<Use> uses = {
        {QStringLiteral("008"), QStringLiteral("TCAR"), QStringLiteral("LXID"), QStringLiteral("车辆类型编码:"),
         QStringLiteral("在〖车辆档案〗中已被使用,不能删除!")},
        {QStringLiteral("008"), QStringLiteral("TUSEQUESTION"), QStringLiteral("CARID"),
         QStringLiteral("车辆类型编码:"), QStringLiteral("在〖用车申请〗中已被使用,不能删除!")},
        {QStringLiteral("009"), QStringLiteral("TWXGL"), QStringLiteral("TYPEID"), QStringLiteral("维修类别编码:"),
         QStringLiteral("在〖维修保养〗中已被使用,不能删除!")},
        {QStringLiteral("011"), QStringLiteral("TFEE"), QStringLiteral("TYPEID"), QStringLiteral("费用编码:"),
         QStringLiteral("在〖费用管理〗中已被使用,不能删除!")},
        {QStringLiteral("012"), QStringLiteral("TWXGL"), QStringLiteral("TYPEID"), QStringLiteral("保养类别编码:"),
         QStringLiteral("在〖维修保养〗中已被使用,不能删除!")},
        {QStringLiteral("016"), QStringLiteral("TSRGL"), QStringLiteral("TYPEID"), QStringLiteral("收入编码:"),
         QStringLiteral("在〖收入管理〗中已被使用,不能删除!")},
        {QStringLiteral("020"), QStringLiteral("TCAR"), QStringLiteral("SSCD"), QStringLiteral("车队编码:"),
         QStringLiteral("在〖车辆档案〗中已被使用,不能删除!")},
        {QStringLiteral("020"), QStringLiteral("TDRIVER"), QStringLiteral("SSCD"), QStringLiteral("车队编码:"),
         QStringLiteral("在〖职员信息〗中已被使用,不能删除!")},
        {QStringLiteral("020"), QStringLiteral("TYCARD"), QStringLiteral("SSCD"), QStringLiteral("车队编码:"),
         QStringLiteral("在〖油卡信息〗中已被使用,不能删除!")},
        {QStringLiteral("020"), QStringLiteral("TRUCDAUTH"), QStringLiteral("SSCD"), QStringLiteral("车队编码:"),
         QStringLiteral("在〖用户设置-车队〗中已被使用,不能删除!")}};
    const QString category = categoryCode();
    for (int r : rows) {
        const QString code = model()->value(r, col::TDICTIONARY::CODE).toString();
        if (model()->value(r, col::TDICTIONARY::STOP).toInt() == 2) {
            Msg::info(QStringLiteral("对不起,选中的记录中包含了系统内置记录,不能删除!\r\r其编码为:") + code);
            return true;
        }
        for (const Use& u : uses)
            if (u.category == category && IsReferenced(u.table, u.column, QString(), keyOf(r))) {
                Msg::info(u.prefix + code + u.text);
                return true;
            }
    }
    return false;
}

void Tfm_Dictionary::SetReportVariables(QMap<QString, QString>& variables) {
    // The base fills its variables first; insert() replaces an existing value, so the category
    // text wins if the key is already there.
    Tfm_BaseSingle::SetReportVariables(variables);
    variables.insert(QStringLiteral("字典类别"), cmb_Type->currentText());
}

void Tfm_Dictionary::prepareEditor(Tfm_BaseSingleEdit* editor) {
    // Category has to be set before onNewRecord() runs, because both the proposed code and CCODE
    // come from it.
    if (auto* e = qobject_cast<Tfm_DictionaryEdit*>(editor))
        e->Category = categoryCode();
}

Tfm_DictionaryEdit::Tfm_DictionaryEdit(QWidget* parent) : Tfm_BaseSingleEdit(parent) {
    setObjectName(QStringLiteral("fm_DictionaryEdit"));
    setWindowTitle(QStringLiteral("系统字典"));
}

QList<FieldDef> Tfm_DictionaryEdit::fields() const {
    return {FieldDef::text(col::TDICTIONARY::CODE, QStringLiteral("编  码："), QStringLiteral("edt_Code")).must(),
            FieldDef::text(col::TDICTIONARY::NAME, QStringLiteral("名  称："), QStringLiteral("edt_Name")).must(),
            FieldDef::text(col::TDICTIONARY::PY, QStringLiteral("助记码："), QStringLiteral("edt_PY")).noTab(),
            FieldDef::of(FieldDef::Decimal, col::TDICTIONARY::NUMFIELD, QStringLiteral("购入价格："), QStringLiteral("edt_Price"))
                .decimals(4)
                .hide(),
            FieldDef::of(FieldDef::Check, col::TDICTIONARY::STOP, QStringLiteral("是 否 停 用"), QStringLiteral("chk_Stop")).noTab()};
}

void Tfm_DictionaryEdit::onNewRecord() {
    setValue(col::TDICTIONARY::CODE, proposeCode(QStringLiteral("TDICTIONARY"), QStringLiteral(" AND CCODE=?"), {Category}));
    setValue(col::TDICTIONARY::CCODE, Category);
    setValue(col::TDICTIONARY::STOP, 0);
}

void Tfm_DictionaryEdit::afterShow() {
    lockCodeAndFocusName();
}

bool Tfm_DictionaryEdit::validate() {
    const QString code = text(col::TDICTIONARY::CODE);
    const QString name = text(col::TDICTIONARY::NAME);
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,编码不能为空!"));
        return false;
    }
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("对不起,名称不能为空!"));
        return false;
    }
    const QString category = EditMode == Add ? Category : text(col::TDICTIONARY::CCODE);
    db::Connection& con = Tfm_DM::instance().connection();
    try {
        const bool codeFound = RecordStore::codeTaken(con, QStringLiteral("TDICTIONARY"), code, QStringLiteral(" AND CCODE=?"), {category});
        const QStringList sameName = DictionaryBook::codesNamed(con, category, name);
        if (EditMode == Add) {
            if (codeFound) {
                Msg::info(QStringLiteral("对不起,该编码已存在!"));
                return false;
            }
            if (!sameName.isEmpty()) {
                Msg::info(QStringLiteral("对不起,该名称已存在!"));
                return false;
            }
        } else {
            if (!codeFound) {
                Msg::info(QStringLiteral("对不起,该编码不存在!"));
                return false;
            }
            for (const QString& other : sameName)
                if (other != code) {
                    Msg::info(QStringLiteral("对不起,该名称已存在!"));
                    return false;
                }
        }
    } catch (const db::DbError& e) {
        Msg::failed(QStringLiteral("对不起,读取系统表失败!"), e, lcUi());
        return false;
    }
    return true;
}
