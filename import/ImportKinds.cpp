/*
 * Builds the table of import kinds as plain data: small helpers make fields, defaults and row
 * checks, one builder per kind assembles them into a KindDef, and lookup functions hand out
 * pointers into the finished list. The list is built once, on the first call of allKinds(), and
 * stays constant, so those pointers remain valid. Master-data kinds carry a key-code rule, while
 * record kinds start from recordKind() and rely on row checks instead. Each field list holds the
 * mapping rows in grid order, followed by label-less columns that a user cannot map.
 */
#include "import/ImportKinds.h"

namespace imp {

namespace {

using VT = ValueType;

// Base of the field helpers. Type, look-up and empty handling keep the defaults of Field: text, no
// look-up, and null for an empty value.
Field text(const QString& label, const QString& column) {
    Field f;
    f.label = label;
    f.column = column;
    return f;
}
Field typed(const QString& label, const QString& column, ValueType type) {
    Field f = text(label, column);
    f.type = type;
    return f;
}
// A column without a label. mappingRows() and fieldByLabel() pass over it, but field() still finds
// it, so a default or another field's result can be given a type.
Field hidden(const QString& column, ValueType type) {
    Field f;
    f.column = column;
    f.type = type;
    return f;
}
// A look-up field: the cell holds a name or number and the column receives the key found for it.
// An empty category matters for dictionary look-ups, where it means that the row's flag chooses
// the category, as in maintenance().
Field key(const QString& label, const QString& column, Lookup lookup, const QString& category = QString(),
          Empty empty = Empty::Null) {
    Field f = typed(label, column, VT::Key);
    f.lookup = lookup;
    f.category = category;
    f.empty = empty;
    return f;
}
// Takes the field by value and returns the changed copy, so it can wrap any other helper. The
// message is about the mapping having no expression, not about a blank cell in some row; blank
// cells are governed by `empty`, `emptyEndsRun` and the row checks.
Field required(Field f, const QString& name) {
    f.requiredMessage = QStringLiteral("对不起,\"%1\"对应的EXCEL列不能为空!").arg(name);
    return f;
}
// Sets what a blank value turns into. This is separate from the kind's `defaults`, so a column
// such as STOP declares its zero in both places.
Field emptyAs(Field f, Empty e) {
    f.empty = e;
    return f;
}
// Both Default helpers fill the struct by position, so they depend on the member order column,
// kind, text.
Default fixed(const QString& column, const QString& value) {
    return Default{column, Default::Fixed, value};
}
// For values known only when the import runs, such as today or the operator; the text stays empty
// because it belongs to Fixed.
Default special(const QString& column, Default::Kind kind) {
    return Default{column, kind, QString()};
}
RowCheck notEmpty(const QString& column, const QString& what) {
    // The empty list means that any non-empty value passes. `what` is joined with + and not with
    // arg(), because arg() would use up the %1 that must stay in the line for the row number.
    return RowCheck{column, {}, QStringLiteral("第〖%1〗行") + what + QStringLiteral("为空,不导入")};
}
const RowCheck plateCheck() {
    return notEmpty(QStringLiteral("CARID"), QStringLiteral("车牌号"));
}
// The vehicle column shared by the record kinds; plateCheck() tests the same CARID column, so the
// two must change together.
Field plate() {
    return required(key(QStringLiteral("车牌号（字符）"), QStringLiteral("CARID"), Lookup::Car, QString(), Empty::MinusOne),
                    QStringLiteral("车牌号"));
}

// Derives four consecutive right codes from the first one. With "050709" the results are 050709
// for new, 050710 for save, 050711 for delete and 050712 for import.
void setRights(KindDef& k, const QString& first) {
    const int n = first.toInt();
    // toInt() drops leading zeros, so the number is padded back to the length of `first`. Without
    // the padding "050709" would come out as "50709" and match no six-digit code.
    auto code = [&](int i) { return QStringLiteral("%1").arg(n + i, first.size(), 10, QLatin1Char('0')); };
    k.rightNew = code(0);
    k.rightSave = code(1);
    k.rightDelete = code(2);
    k.rightImport = code(3);
}

// Fills in only the wording of a key rule. The caller must still set column, table, code scheme
// and first code, and must do so after assigning the result, since the assignment replaces the
// whole rule.
KeyRule codeKey(const QString& word) {
    KeyRule r;
    r.word = word;
    r.generateCaption = QStringLiteral("自动生成") + word;
    r.duplicateCaption = word + QStringLiteral("重复时");
    r.duplicateEntries = {QStringLiteral("不导入"), QStringLiteral("生成新编码并导入")};
    // One arg() call replaces both %1 marks, because arg() fills every occurrence of the
    // lowest-numbered mark.
    r.mappedAndGenerated = QStringLiteral("对不起,设置了%1EXCEL列,不能再自动生成%1!").arg(word);
    r.noDuplicateChoice = QStringLiteral("对不起,请设置%1重复时的处理方式!").arg(word);
    r.notMapped = QStringLiteral("对不起,不自动生成%1时,必须设置其对应的EXCEL列!").arg(word);
    return r;
}

// The vehicle master data. Its key is the plate, which cannot be generated, so the rule is written
// out here and not taken from codeKey().
KindDef vehicles() {
    KindDef k;
    k.kind = QStringLiteral("车辆");
    k.cliName = QStringLiteral("vehicle");
    k.windowClass = QStringLiteral("Tfm_CarInport");
    k.caption = QStringLiteral("车辆批量导入");
    setRights(k, QStringLiteral("050709"));
    k.table = QStringLiteral("TCAR");
    k.gridHeader = QStringLiteral("车辆管理系统 (车辆表) 字段");
    Field dept = key(QStringLiteral("所属部门（字符）"), QStringLiteral("DEPTID"), Lookup::Department);
    // DEPTID receives the department's key, so the name as typed would be lost; it is copied to
    // DEPTNAME2, which is declared as a hidden column at the end of the list.
    dept.copyTextTo = QStringLiteral("DEPTNAME2");
    // The three card fields go through lookUp() on a text field and not through key(), so the
    // column keeps the card number as text. lookUp() returns a reference to a temporary, which is
    // fine here because the list copies it within the same expression.
    k.fields = {
        text(QStringLiteral("车牌号（字符）"), QStringLiteral("CODE")),
        text(QStringLiteral("车辆品牌（字符）"), QStringLiteral("PPNAME")),
        text(QStringLiteral("车辆型号（字符）"), QStringLiteral("SPEC")),
        key(QStringLiteral("车辆类型（字符）"), QStringLiteral("LXID"), Lookup::Dictionary, QStringLiteral("008")),
        text(QStringLiteral("车辆颜色（字符）"), QStringLiteral("COLOR")),
        typed(QStringLiteral("载重 吨（数字）"), QStringLiteral("WEIGHT"), VT::Number),
        typed(QStringLiteral("座位数（数字）"), QStringLiteral("SEAT"), VT::Integer),
        typed(QStringLiteral("车辆油耗（数字）"), QStringLiteral("YH"), VT::Number),
        typed(QStringLiteral("初始里程（数字）"), QStringLiteral("INITLC"), VT::Number),
        text(QStringLiteral("发动机号（字符）"), QStringLiteral("FDJH")),
        text(QStringLiteral("车架号（字符）"), QStringLiteral("CJH")),
        text(QStringLiteral("供应商（字符）"), QStringLiteral("UNITNAME")),
        typed(QStringLiteral("购入价格（数字）"), QStringLiteral("GRJG"), VT::Number),
        typed(QStringLiteral("购入日期（日期）"), QStringLiteral("GRDATE"), VT::Date),
        key(QStringLiteral("驾驶员（字符）"), QStringLiteral("DRIVERID"), Lookup::Driver),
        dept,
        text(QStringLiteral("车辆状态（可用.出车.维修.其它）"), QStringLiteral("STATUS")),
        text(QStringLiteral("所属车主（字符）"), QStringLiteral("SSCZ")),
        text(QStringLiteral("车主手机（字符）"), QStringLiteral("CZMOBILE")),
        key(QStringLiteral("所属车队（字符）"), QStringLiteral("SSCD"), Lookup::Dictionary, QStringLiteral("020")),
        text(QStringLiteral("油卡编号（字符）"), QStringLiteral("YCODE")).lookUp(Lookup::FuelCard),
        text(QStringLiteral("电卡编号（字符）"), QStringLiteral("DCODE")).lookUp(Lookup::ChargeCard),
        text(QStringLiteral("ETC卡号（字符）"), QStringLiteral("ETC")).lookUp(Lookup::EtcCard),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
        text(QStringLiteral("档案编号（字符）"), QStringLiteral("DABH")),
        text(QStringLiteral("使用性质（字符）"), QStringLiteral("SYXZ")),
        text(QStringLiteral("外廓尺寸（字符）"), QStringLiteral("WKCC")),
        typed(QStringLiteral("注册日期（日期）"), QStringLiteral("ZCRQ"), VT::Date),
        typed(QStringLiteral("发证日期（日期）"), QStringLiteral("FZRQ"), VT::Date),
        emptyAs(typed(QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP"), VT::Integer), Empty::Zero),
        hidden(QStringLiteral("DEPTNAME2"), VT::Text),
    };
    // DEPTNAME2 gets an empty text here, so the column has a value even when no department is
    // mapped to fill it.
    k.defaults = {fixed(QStringLiteral("STATUS"), QStringLiteral("可用")), fixed(QStringLiteral("STOP"), QStringLiteral("0")),
                  fixed(QStringLiteral("DEPTNAME2"), QString())};
    k.hasKey = true;
    KeyRule r;
    r.column = QStringLiteral("CODE");
    r.word = QStringLiteral("车牌号");
    r.table = QStringLiteral("TCAR");
    // No code scheme, hence no first code. The same fact explains the hidden generate option and
    // the single duplicate choice below: importing a duplicate under a new code would need a
    // generated one.
    r.codes = KeyRule::NoCodes;
    r.generateCaption = QStringLiteral("自动生成车牌号");
    r.generateShown = false;
    r.duplicateCaption = QStringLiteral("车牌号重复时");
    r.duplicateEntries = {QStringLiteral("不导入")};
    r.mappedAndGenerated = QStringLiteral("对不起,设置了车牌号EXCEL列,不能再自动生成车牌号!");
    r.noDuplicateChoice = QStringLiteral("对不起,请设置车牌号重复时的处理方式!");
    // Worded without the "when not generated" condition that codeKey() uses, because mapping the
    // plate is the only way to supply it.
    r.notMapped = QStringLiteral("对不起,必须设置车牌号对应的EXCEL列!");
    k.key = r;
    return k;
}

// The staff master data, drivers included; SJFLAG tells them apart and counts as 0 when blank or
// defaulted.
KindDef staff() {
    KindDef k;
    k.kind = QStringLiteral("职员");
    k.cliName = QStringLiteral("staff");
    k.windowClass = QStringLiteral("Tfm_DriverInport");
    k.caption = QStringLiteral("职员批量导入");
    setRights(k, QStringLiteral("050309"));
    k.table = QStringLiteral("TDRIVER");
    k.gridHeader = QStringLiteral("车辆管理系统 (职员表) 字段");
    // SSCD uses dictionary category "020", the same as in vehicles(), so both kinds share one set
    // of entries. Changing it in one place alone would split them.
    k.fields = {
        text(QStringLiteral("编码（字符）"), QStringLiteral("CODE")),
        text(QStringLiteral("姓名（字符）"), QStringLiteral("NAME")),
        text(QStringLiteral("助记码（字符）"), QStringLiteral("PY")),
        required(key(QStringLiteral("所在部门（字符）"), QStringLiteral("DEPTID"), Lookup::Department, QString(), Empty::MinusOne),
                 QStringLiteral("所在部门")),
        text(QStringLiteral("职务（字符）"), QStringLiteral("DUTYNAME")),
        text(QStringLiteral("性别（字符）"), QStringLiteral("SEX")),
        typed(QStringLiteral("出生日期（日期）"), QStringLiteral("BIRTHDAY"), VT::Date),
        text(QStringLiteral("民族（字符）"), QStringLiteral("MZNAME")),
        text(QStringLiteral("籍贯（字符）"), QStringLiteral("JGNAME")),
        text(QStringLiteral("身份证号（字符）"), QStringLiteral("CARD")),
        text(QStringLiteral("学历（字符）"), QStringLiteral("XLNAME")),
        text(QStringLiteral("院校（字符）"), QStringLiteral("BYYX")),
        text(QStringLiteral("联系电话（字符）"), QStringLiteral("PHONE")),
        text(QStringLiteral("手机（字符）"), QStringLiteral("MOBILE")),
        text(QStringLiteral("邮箱（字符）"), QStringLiteral("EMAIL")),
        text(QStringLiteral("家庭住址（字符）"), QStringLiteral("ADDRESS")),
        text(QStringLiteral("邮编（字符）"), QStringLiteral("POST")),
        typed(QStringLiteral("入职（日期）"), QStringLiteral("RZDATE"), VT::Date),
        emptyAs(typed(QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP"), VT::Integer), Empty::Zero),
        key(QStringLiteral("所属车队（字符）"), QStringLiteral("SSCD"), Lookup::Dictionary, QStringLiteral("020")),
        emptyAs(typed(QStringLiteral("是否驾驶员（0:否;1:是）"), QStringLiteral("SJFLAG"), VT::Integer), Empty::Zero),
        text(QStringLiteral("驾驶证号（字符）"), QStringLiteral("DRIVECARD")),
        typed(QStringLiteral("领证日期（日期）"), QStringLiteral("LZRQ"), VT::Date),
        text(QStringLiteral("有效期限（字符）"), QStringLiteral("YXQ")),
        text(QStringLiteral("准驾车型（字符）"), QStringLiteral("ZJCX")),
        text(QStringLiteral("发证机关（字符）"), QStringLiteral("FZJG")),
        text(QStringLiteral("驾龄（字符）"), QStringLiteral("JL")),
        typed(QStringLiteral("年审到期（日期）"), QStringLiteral("DQRQ"), VT::Date),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
    };
    k.defaults = {fixed(QStringLiteral("NAME"), QString()), fixed(QStringLiteral("DEPTID"), QString()),
                  fixed(QStringLiteral("STOP"), QStringLiteral("0")), fixed(QStringLiteral("SJFLAG"), QStringLiteral("0"))};
    k.hasKey = true;
    // Assign this first: column, table and code scheme are set on the result, and a later
    // assignment would wipe them.
    k.key = codeKey(QStringLiteral("职员编码"));
    k.key.column = QStringLiteral("CODE");
    k.key.table = QStringLiteral("TDRIVER");
    k.key.codes = KeyRule::NextCode;
    // The first code is text with leading zeros, five characters wide, unlike the plain "1" of
    // requests().
    k.key.firstCode = QStringLiteral("00001");
    return k;
}

// Dictionary entries. Unlike the other kinds, the code is unique only within its category, so the
// category is needed to judge a duplicate.
KindDef dictionary() {
    KindDef k;
    k.kind = QStringLiteral("系统字典");
    k.cliName = QStringLiteral("dictionary");
    k.windowClass = QStringLiteral("Tfm_DicInport");
    k.caption = QStringLiteral("系统字典批量导入");
    setRights(k, QStringLiteral("050109"));
    k.table = QStringLiteral("TDICTIONARY");
    k.gridHeader = QStringLiteral("车辆管理系统 (系统字典表) 字段");
    Field category = required(text(QStringLiteral("所属分类（字符）"), QStringLiteral("CCODE")), QStringLiteral("所属分类"));
    // The cell holds a category name and the look-up yields its code. `into` is left empty, so the
    // code replaces the name in CCODE itself.
    category.lookup = Lookup::CategoryName;
    k.fields = {
        text(QStringLiteral("编码（字符）"), QStringLiteral("CODE")),
        text(QStringLiteral("名称（字符）"), QStringLiteral("NAME")),
        text(QStringLiteral("助记码（字符）"), QStringLiteral("PY")),
        emptyAs(typed(QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP"), VT::Integer), Empty::Zero),
        category,
    };
    k.defaults = {fixed(QStringLiteral("NAME"), QString()), fixed(QStringLiteral("STOP"), QStringLiteral("0"))};
    k.hasKey = true;
    k.key = codeKey(QStringLiteral("编码"));
    k.key.column = QStringLiteral("CODE");
    k.key.table = QStringLiteral("TDICTIONARY");
    // The same code may stand in two categories: 0001 in one does not clash with 0001 in another.
    // Without this flag the second would count as a duplicate.
    k.key.byCategory = true;
    k.key.codes = KeyRule::NextCode;
    k.key.firstCode = QStringLiteral("0001");
    return k;
}

// Vehicle requests. Names stay in their own columns while the look-up results go to hidden ones.
// The kind has no row checks; a blank user is handled by ending the run.
KindDef requests() {
    KindDef k;
    k.kind = QStringLiteral("用车申请");
    k.cliName = QStringLiteral("request");
    k.windowClass = QStringLiteral("Tfm_UseInport");
    k.caption = QStringLiteral("用车申请批量导入");
    setRights(k, QStringLiteral("021020"));
    k.table = QStringLiteral("TUSEQUESTION");
    k.gridHeader = QStringLiteral("车辆管理系统 (用车申请表) 字段");
    Field dept = text(QStringLiteral("用车部门（字符）"), QStringLiteral("DEPTNAME"));
    dept.lookup = Lookup::Department;
    // DEPTNAME keeps the typed name and the key goes to DEPTID. vehicles() does the reverse: there
    // the mapped column is the key and the name is copied aside.
    dept.into = QStringLiteral("DEPTID");
    dept.empty = Empty::MinusOne;
    Field user = required(text(QStringLiteral("用车人（字符）"), QStringLiteral("USENAME")), QStringLiteral("用车人"));
    user.lookup = Lookup::Requester;
    // This look-up gives the staff member's code, not a numeric key, which is why USERCODE is
    // declared as text below while DEPTID is an integer.
    user.into = QStringLiteral("USERCODE");
    // Stronger than a row check: a blank user stops the whole run with this message, where a
    // failing RowCheck only skips its row.
    user.emptyEndsRun = QStringLiteral("对不起,用车人不能为空!");
    // CARID here is a dictionary entry for the wanted vehicle type, in category "008" like LXID in
    // vehicles(). In the record kinds a column of the same name holds the vehicle found by its
    // plate, so the two must not be confused.
    k.fields = {
        emptyAs(typed(QStringLiteral("编码（数字）"), QStringLiteral("BILLNO"), VT::Integer), Empty::Null),
        dept,
        user,
        emptyAs(required(typed(QStringLiteral("用车时间（日期）"), QStringLiteral("DTDATE"), VT::Timestamp), QStringLiteral("用车时间")),
                Empty::Now),
        text(QStringLiteral("估计用时（字符）"), QStringLiteral("USELEN")),
        required(text(QStringLiteral("用车事由（字符）"), QStringLiteral("CAUSE")), QStringLiteral("用车事由")),
        text(QStringLiteral("随车人数（字符）"), QStringLiteral("PCOUNT")),
        text(QStringLiteral("目的地（字符）"), QStringLiteral("DESTINATION")),
        key(QStringLiteral("申请车型（字符）"), QStringLiteral("CARID"), Lookup::Dictionary, QStringLiteral("008")),
        text(QStringLiteral("用车备注（字符）"), QStringLiteral("CMEMO")),
        emptyAs(text(QStringLiteral("制单人（字符）"), QStringLiteral("OPTNAME")), Empty::Operator),
        emptyAs(typed(QStringLiteral("制单时间（日期）"), QStringLiteral("MKDATE"), VT::Timestamp), Empty::Now),
        emptyAs(typed(QStringLiteral("状态（值:0,1,2;0-新申请单,1-领导审批,2-已经出车）"), QStringLiteral("STATUS"), VT::Integer),
                Empty::Zero),
        emptyAs(typed(QStringLiteral("领导同意（值:0,1;0-不同意;1-同意）"), QStringLiteral("DDCHECK"), VT::Integer), Empty::Zero),
        text(QStringLiteral("领导姓名（字符）"), QStringLiteral("DDNAME")),
        text(QStringLiteral("领导备注（字符）"), QStringLiteral("DDMEMO")),
        emptyAs(typed(QStringLiteral("是否关闭（值:0,1;0-否,1-是）"), QStringLiteral("STOP"), VT::Integer), Empty::Zero),
        emptyAs(hidden(QStringLiteral("DEPTID"), VT::Integer), Empty::MinusOne),
        hidden(QStringLiteral("USERCODE"), VT::Text),
    };
    // DEPTID is -1 here as well as in the hidden field's empty rule, so a request without a
    // department gets the same value by either way.
    k.defaults = {fixed(QStringLiteral("STATUS"), QStringLiteral("0")),  fixed(QStringLiteral("DDCHECK"), QStringLiteral("0")),
                  fixed(QStringLiteral("STOP"), QStringLiteral("0")),    fixed(QStringLiteral("DEPTID"), QStringLiteral("-1")),
                  fixed(QStringLiteral("DEPTNAME"), QString()),          fixed(QStringLiteral("USERCODE"), QString()),
                  special(QStringLiteral("OPTNAME"), Default::Operator), special(QStringLiteral("MKDATE"), Default::Now)};
    k.hasKey = true;
    k.key = codeKey(QStringLiteral("编码"));
    k.key.column = QStringLiteral("BILLNO");
    k.key.table = QStringLiteral("TUSEQUESTION");
    // BILLNO is an integer, so the next number follows the highest one: after 41 comes 42. The
    // first code therefore has no leading zeros.
    k.key.codes = KeyRule::MaxPlusOne;
    k.key.firstCode = QStringLiteral("1");
    return k;
}

// Common start of the six record kinds. hasKey stays false, so no key rule applies. All eight
// parameters are strings, so two swapped arguments still compile; keep to the order of the
// declaration.
KindDef recordKind(const QString& kind, const QString& cli, const QString& cls, const QString& caption,
                   const QString& firstRight, const QString& table, const QString& header, const QString& word) {
    KindDef k;
    k.kind = kind;
    k.cliName = cli;
    k.windowClass = cls;
    k.caption = caption;
    setRights(k, firstRight);
    k.table = table;
    k.gridHeader = header;
    k.recordWord = word;
    return k;
}

// Fuel and charging records share one table, and YDFLAG tells them apart (0 fuel, 1 charging). The
// flag also matters to the card look-up, since a card must be of the kind the row states.
KindDef fuel() {
    KindDef k = recordKind(QStringLiteral("加油"), QStringLiteral("fuel"), QStringLiteral("Tfm_JYInport"),
                           QStringLiteral("加油充电记录批量导入"), QStringLiteral("020209"), QStringLiteral("TJYGL"),
                           QStringLiteral("车辆管理系统 (加油记录表) 字段"), QStringLiteral("加油充电记录"));
    Field flag = required(typed(QStringLiteral("标识（0:加油;1:充电）"), QStringLiteral("YDFLAG"), VT::Integer), QStringLiteral("标识"));
    // YH has no label because it is not read from the sheet; it starts from the default below.
    k.fields = {
        flag,
        plate(),
        typed(QStringLiteral("加油/充电日期（日期）"), QStringLiteral("DTDATE"), VT::Date),
        text(QStringLiteral("油气站/充电站（字符）"), QStringLiteral("UNITNAME")),
        text(QStringLiteral("加油方式（现金、油卡、电卡、微信、支付宝、银行卡、信用卡、公务卡、对公帐户、其它）"), QStringLiteral("JYFS")),
        text(QStringLiteral("油电卡号（字符）"), QStringLiteral("YCODE")).lookUp(Lookup::RowCard),
        text(QStringLiteral("油料标号/订单编号（字符）"), QStringLiteral("YLNAME")),
        typed(QStringLiteral("单价（数字）"), QStringLiteral("PRICE"), VT::Number),
        typed(QStringLiteral("金额（数字）"), QStringLiteral("MONEY"), VT::Number),
        typed(QStringLiteral("加油量/充电度数（数字）"), QStringLiteral("ACOUNT"), VT::Number),
        typed(QStringLiteral("本次里程（数字）"), QStringLiteral("JYLC"), VT::Number),
        typed(QStringLiteral("上次里程（数字）"), QStringLiteral("SCLC"), VT::Number),
        typed(QStringLiteral("上次行程（数字）"), QStringLiteral("BCXC"), VT::Number),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
        hidden(QStringLiteral("YH"), VT::Number),
    };
    k.defaults = {special(QStringLiteral("DTDATE"), Default::Today), fixed(QStringLiteral("JYFS"), QStringLiteral("现金")),
                  fixed(QStringLiteral("MONEY"), QStringLiteral("0")), fixed(QStringLiteral("YH"), QStringLiteral("0.0000"))};
    // The first entry covers both a blank flag and a wrong one, with one message. A flag of 2 in
    // row 7 is skipped and logged as 第〖7〗行标识值错误….
    k.checks = {RowCheck{QStringLiteral("YDFLAG"), {QStringLiteral("0"), QStringLiteral("1")},
                         QStringLiteral("第〖%1〗行标识值错误(注:只能为0或1),不导入")},
                plateCheck()};
    // Turns on the handling particular to this kind: the card decides the payment method, and
    // consumption is worked out.
    k.fuelRules = true;
    return k;
}

// A calendar date without a time of day; the fields in requests() that need the time use
// Timestamp.
Field dateRow(const QString& label, const QString& column) {
    return typed(label, column, VT::Date);
}
// Fixes the column to MONEY, so a kind can use it for one amount only. A negative amount is
// refused.
Field money(const QString& label) {
    return typed(label, QStringLiteral("MONEY"), VT::Number);
}
// An amount that may be negative: a refund or a correction, as the record's own window takes it.
Field signedMoney(const QString& label) {
    // Starting from money() keeps the column and type the same; just the sign rule differs. An
    // amount of -50 is accepted for a fee, an insurance premium or an income, but refused for an
    // inspection.
    Field f = money(label);
    f.negativeAllowed = true;
    return f;
}

// Fee records. The fee name is looked up in category "011", and a name not found becomes a new
// entry with its pinyin initials.
KindDef fees() {
    KindDef k = recordKind(QStringLiteral("费用"), QStringLiteral("fee"), QStringLiteral("Tfm_FeeInport"),
                           QStringLiteral("费用记录批量导入"), QStringLiteral("020409"), QStringLiteral("TFEE"),
                           QStringLiteral("车辆管理系统 (费用记录表) 字段"), QStringLiteral("费用记录"));
    k.fields = {
        plate(),
        required(key(QStringLiteral("费用名称（字符）"), QStringLiteral("TYPEID"), Lookup::DictionaryPy, QStringLiteral("011"), Empty::MinusOne),
                 QStringLiteral("费用名称")),
        dateRow(QStringLiteral("交费日期（日期）"), QStringLiteral("DTDATE")),
        signedMoney(QStringLiteral("费用金额（数字）")),
        text(QStringLiteral("收费单位（字符）"), QStringLiteral("UNITNAME")),
        text(QStringLiteral("交费方式（取值:一次付 或 周期付）"), QStringLiteral("MODE")),
        typed(QStringLiteral("周期[月]（数字）"), QStringLiteral("AMOUT"), VT::Integer),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
    };
    // The default payment mode has to be spelled as in the field's label, which offers 一次付 and
    // 周期付.
    k.defaults = {special(QStringLiteral("DTDATE"), Default::Today), fixed(QStringLiteral("MODE"), QStringLiteral("一次付")),
                  fixed(QStringLiteral("MONEY"), QStringLiteral("0"))};
    // required() makes sure the column is mapped; this check is what skips a single row whose fee
    // name is blank.
    k.checks = {plateCheck(), notEmpty(QStringLiteral("TYPEID"), QStringLiteral("费用名称"))};
    return k;
}

// Inspection records. No defaults are declared: both dates must come from the sheet, and today's
// date is not put in for a missing one.
KindDef inspections() {
    KindDef k = recordKind(QStringLiteral("年检"), QStringLiteral("inspection"), QStringLiteral("Tfm_NJInport"),
                           QStringLiteral("年检记录批量导入"), QStringLiteral("020809"), QStringLiteral("TNJGL"),
                           QStringLiteral("车辆管理系统 (年检记录表) 字段"), QStringLiteral("年检记录"));
    k.fields = {
        plate(),
        text(QStringLiteral("年检号（字符）"), QStringLiteral("NJZH")),
        required(dateRow(QStringLiteral("年检日期（日期）"), QStringLiteral("DTDATE")), QStringLiteral("年检日期")),
        text(QStringLiteral("车管所（字符）"), QStringLiteral("UNITNAME")),
        money(QStringLiteral("年检费用（数字）")),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        required(dateRow(QStringLiteral("到期日期（日期）"), QStringLiteral("YXQX")), QStringLiteral("到期日期")),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
    };
    // A mapped column can still have blank cells, so each required date is checked again for every
    // row.
    k.checks = {plateCheck(), notEmpty(QStringLiteral("DTDATE"), QStringLiteral("年检日期")),
                notEmpty(QStringLiteral("YXQX"), QStringLiteral("到期日期"))};
    return k;
}

// Insurance records. Kind of insurance and company must be mapped, but just the plate and the two
// dates are row checks that skip a row.
KindDef insurance() {
    KindDef k = recordKind(QStringLiteral("保险"), QStringLiteral("insurance"), QStringLiteral("Tfm_BXInport"),
                           QStringLiteral("保险记录批量导入"), QStringLiteral("020909"), QStringLiteral("TBXGL"),
                           QStringLiteral("车辆管理系统 (保险记录表) 字段"), QStringLiteral("保险记录"));
    k.fields = {
        plate(),
        text(QStringLiteral("保单号（字符）"), QStringLiteral("TBH")),
        required(dateRow(QStringLiteral("投保日期（日期）"), QStringLiteral("DTDATE")), QStringLiteral("投保日期")),
        required(text(QStringLiteral("保险种类（字符）"), QStringLiteral("XZNAME")), QStringLiteral("保险种类")),
        required(text(QStringLiteral("保险公司（字符）"), QStringLiteral("UNITNAME")), QStringLiteral("保险公司")),
        signedMoney(QStringLiteral("投保金额（数字）")),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        required(dateRow(QStringLiteral("到期日期（日期）"), QStringLiteral("YXQX")), QStringLiteral("到期日期")),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
    };
    k.checks = {plateCheck(), notEmpty(QStringLiteral("DTDATE"), QStringLiteral("投保日期")),
                notEmpty(QStringLiteral("YXQX"), QStringLiteral("到期日期"))};
    return k;
}

// Maintenance and repair records, told apart by FLAG (0 repair, 1 upkeep). The flag also picks the
// dictionary category for TYPEID, which is why that field gives none.
KindDef maintenance() {
    KindDef k = recordKind(QStringLiteral("维保"), QStringLiteral("maintenance"), QStringLiteral("Tfm_WXGLInport"),
                           QStringLiteral("维保记录批量导入"), QStringLiteral("020311"), QStringLiteral("TWXGL"),
                           QStringLiteral("车辆管理系统 (维保记录表) 字段"), QStringLiteral("维保记录"));
    k.fields = {
        plate(),
        required(typed(QStringLiteral("维保标志（取值:0-维修;1-保养）"), QStringLiteral("FLAG"), VT::Integer), QStringLiteral("维保标志")),
        text(QStringLiteral("修理厂（字符）"), QStringLiteral("UNITNAME")),
        dateRow(QStringLiteral("送修日期（日期）"), QStringLiteral("DTDATE")),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        dateRow(QStringLiteral("预计取车（日期）"), QStringLiteral("YJQCDATE")),
        text(QStringLiteral("送修原因（字符）"), QStringLiteral("CAUSE")),
        text(QStringLiteral("送修备注（字符）"), QStringLiteral("SXMEMO")),
        required(key(QStringLiteral("维保类别（字符）"), QStringLiteral("TYPEID"), Lookup::DictionaryPy, QString(), Empty::MinusOne),
                 QStringLiteral("维保类别")),
        dateRow(QStringLiteral("取车日期（日期）"), QStringLiteral("QCDATE")),
        money(QStringLiteral("维保费用（数字）")),
        typed(QStringLiteral("维保里程（数字）"), QStringLiteral("WXLC"), VT::Number),
        text(QStringLiteral("取车备注（字符）"), QStringLiteral("QCMEMO")),
        typed(QStringLiteral("下次保养里程（数字）"), QStringLiteral("XCBYLC"), VT::Number),
        dateRow(QStringLiteral("下次保养日期（日期）"), QStringLiteral("DQDATE")),
    };
    // Both the delivery and the pick-up date fall back to today; the expected pick-up and
    // next-service dates have no default.
    k.defaults = {special(QStringLiteral("DTDATE"), Default::Today), special(QStringLiteral("QCDATE"), Default::Today),
                  fixed(QStringLiteral("MONEY"), QStringLiteral("0"))};
    // FLAG appears twice so that a blank and a wrong value have separate messages. The blank check
    // stands earlier; fuel() covers both cases with one entry.
    k.checks = {plateCheck(), notEmpty(QStringLiteral("FLAG"), QStringLiteral("维保标志")),
                notEmpty(QStringLiteral("TYPEID"), QStringLiteral("维保类别")),
                RowCheck{QStringLiteral("FLAG"), {QStringLiteral("0"), QStringLiteral("1")},
                         QStringLiteral("第〖%1〗行维保标志的值不为0或1,不导入")}};
    k.visitMark = true;
    return k;
}

// Income records, built like fees() but with category "016", so income items and fee names stay in
// separate lists. The mode words differ too: 一次收 here, 一次付 there.
KindDef income() {
    KindDef k = recordKind(QStringLiteral("收入"), QStringLiteral("income"), QStringLiteral("Tfm_SRInport"),
                           QStringLiteral("收入记录批量导入"), QStringLiteral("021209"), QStringLiteral("TSRGL"),
                           QStringLiteral("车辆管理系统 (收入记录表) 字段"), QStringLiteral("收入记录"));
    k.fields = {
        plate(),
        required(key(QStringLiteral("收入项目（字符）"), QStringLiteral("TYPEID"), Lookup::DictionaryPy, QStringLiteral("016"), Empty::MinusOne),
                 QStringLiteral("收入项目")),
        dateRow(QStringLiteral("收款日期（日期）"), QStringLiteral("DTDATE")),
        signedMoney(QStringLiteral("收款金额（数字）")),
        text(QStringLiteral("付款人（字符）"), QStringLiteral("FKR")),
        text(QStringLiteral("收费方式（取值:一次收 或 周期收）"), QStringLiteral("MODE")),
        typed(QStringLiteral("周期[月]（数字）"), QStringLiteral("AMOUT"), VT::Integer),
        text(QStringLiteral("经手人（字符）"), QStringLiteral("HANDLER")),
        text(QStringLiteral("备注（字符）"), QStringLiteral("MEMO")),
    };
    k.defaults = {special(QStringLiteral("DTDATE"), Default::Today), fixed(QStringLiteral("MODE"), QStringLiteral("一次收")),
                  fixed(QStringLiteral("MONEY"), QStringLiteral("0"))};
    k.checks = {plateCheck(), notEmpty(QStringLiteral("TYPEID"), QStringLiteral("收入项目"))};
    return k;
}

}  // namespace

// The pointers refer to elements of this object's own list. They hold as long as the KindDef lives
// and its fields are not changed, which is the case for kinds from allKinds().
QList<const Field*> KindDef::mappingRows() const {
    QList<const Field*> rows;
    for (const Field& f : fields)
        if (!f.label.isEmpty())
            rows << &f;
    return rows;
}

// Searches hidden columns too and ignores letter case. The first match wins, so column names
// should be unique within a kind; nullptr means the kind has no such column.
const Field* KindDef::field(const QString& column) const {
    for (const Field& f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const Field* KindDef::fieldByLabel(const QString& label) const {
    // The empty-label test keeps an empty argument from matching a hidden column: on requests() it
    // gives nullptr and not DEPTID. The whole label must match, including the type note in
    // brackets.
    for (const Field& f : fields)
        if (!f.label.isEmpty() && f.label.compare(label, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Built on the first call and kept until the program ends. It is constant, so pointers to kinds
// and their fields can be held; copying a kind and changing the copy leaves them intact.
const QList<KindDef>& allKinds() {
    static const QList<KindDef> kinds = {vehicles(), staff(), dictionary(), requests(), fuel(),
                                         fees(), inspections(), insurance(), maintenance(), income()};
    return kinds;
}

// Accepts any of three names. Only the command-line name ignores letter case: "FUEL" finds the
// fuel kind, but "tfm_jyinport" does not.
const KindDef* kindByName(const QString& name) {
    for (const KindDef& k : allKinds())
        if (k.kind == name || k.cliName.compare(name, Qt::CaseInsensitive) == 0 || k.windowClass == name)
            return &k;
    // An unknown name gives nullptr, so the caller must test the result before use.
    return nullptr;
}

}  // namespace imp
