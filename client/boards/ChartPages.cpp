/*
 * Builds ECharts options as Qt JSON and wraps one of them in an HTML page that draws it. The chart
 * functions turn their figures into slices, bars or line points, set these in an option object and
 * return it as compact UTF-8 JSON. page() puts such bytes into a script as a JavaScript
 * expression, and later options of the same kind can go to the page's update(). Nothing is kept
 * between calls, so a result depends on the arguments alone.
 */
#include "client/boards/ChartPages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ChartPages {
namespace {
// The colour sits on the slice itself, so a status keeps its colour wherever it stands in the
// list. JSON numbers are doubles here, which hold counts exactly up to 2^53.
QJsonObject item(const QString& name, qint64 value, const char* colour) {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("value"), double(value)},
                       {QStringLiteral("itemStyle"), QJsonObject{{QStringLiteral("color"), QLatin1String(colour)}}}};
}

// `series` becomes {a} in the tooltip, the slice name {b}, its value {c} and its share {d}: with 3
// of 12 vehicles out it shows "车辆状态", then "出车：3辆 (25%)".
QJsonObject pie(const QString& series, const QString& unit, const QJsonArray& data, bool ring, int legendTop) {
    // Slice labels stay hidden until the pointer is on a slice; then its name appears in bold at
    // the centre, which is the hole when drawn as a ring.
    const QJsonObject emphasisLabel{{QStringLiteral("show"), true},
                                    {QStringLiteral("fontSize"), 14},
                                    {QStringLiteral("fontWeight"), QStringLiteral("bold")}};
    QJsonObject s{{QStringLiteral("name"), series},
                  {QStringLiteral("type"), QStringLiteral("pie")},
                  {QStringLiteral("center"), QJsonArray{QStringLiteral("62%"), QStringLiteral("50%")}},
                  {QStringLiteral("avoidLabelOverlap"), false},
                  {QStringLiteral("label"), QJsonObject{{QStringLiteral("show"), false}, {QStringLiteral("position"), QStringLiteral("center")}}},
                  {QStringLiteral("emphasis"), QJsonObject{{QStringLiteral("label"), emphasisLabel}}},
                  {QStringLiteral("labelLine"), QJsonObject{{QStringLiteral("show"), false}}},
                  {QStringLiteral("data"), data}};
    // Two radii leave a hole and make a ring, one radius fills the disc. QJsonValue gives both
    // branches the common type that ?: needs.
    s.insert(QStringLiteral("radius"), ring ? QJsonValue(QJsonArray{QStringLiteral("40%"), QStringLiteral("68%")})
                                           : QJsonValue(QStringLiteral("68%")));
    return QJsonObject{
        {QStringLiteral("tooltip"),
         QJsonObject{{QStringLiteral("trigger"), QStringLiteral("item")},
                     {QStringLiteral("formatter"), QString(QStringLiteral("<b>{a}</b> <br/>{b}：{c}") + unit + QStringLiteral(" ({d}%)"))},
                     {QStringLiteral("textStyle"), QJsonObject{{QStringLiteral("fontSize"), 12}}}}},
        {QStringLiteral("legend"),
         QJsonObject{{QStringLiteral("orient"), QStringLiteral("vertical")},
                     {QStringLiteral("top"), legendTop},
                     {QStringLiteral("left"), 30},
                     {QStringLiteral("selectedMode"), false}}},
        {QStringLiteral("series"), QJsonArray{s}}};
}

// The day's sums; a day without any shows its bar of 0 without a label.
QJsonArray numbers(const QList<db::Decimal>& values) {
    // Points match the days by position, so a zero is kept as a point; dropping it would shift the
    // later days' bars to the left.
    QJsonArray a;
    for (const db::Decimal& d : values) {
        QJsonObject item{{QStringLiteral("value"), d.toDouble()}};
        if (d.isZero())
            item.insert(QStringLiteral("label"), QJsonObject{{QStringLiteral("show"), false}});
        a.append(item);
    }
    return a;
}

// The label runs upwards from the foot of the bar, with {a} the series name and {c} the value: "支出
// 350.5 元". A label switched off by numbers() on a single point overrides the series label set
// here.
QJsonObject bar(const QString& name, const QList<db::Decimal>& values, const char* colour) {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), QStringLiteral("bar")},
        {QStringLiteral("barWidth"), 20},
        {QStringLiteral("itemStyle"), QJsonObject{{QStringLiteral("color"), QLatin1String(colour)},
                                                  {QStringLiteral("borderRadius"), QJsonArray{3, 3, 0, 0}}}},
        {QStringLiteral("label"), QJsonObject{{QStringLiteral("show"), true},
                                              {QStringLiteral("position"), QStringLiteral("insideBottom")},
                                              {QStringLiteral("distance"), 15},
                                              {QStringLiteral("align"), QStringLiteral("left")},
                                              {QStringLiteral("verticalAlign"), QStringLiteral("middle")},
                                              {QStringLiteral("rotate"), 90},
                                              {QStringLiteral("formatter"), QStringLiteral("{a}  {c} 元")},
                                              {QStringLiteral("fontSize"), 12}}},
        {QStringLiteral("data"), numbers(values)}};
}

// The compact form has no line breaks or indentation. QJsonObject keeps its keys sorted, so equal
// options give equal bytes, and ChartView relies on that to skip an update that changes nothing.
QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
}  // namespace

// The list order is also the order of the legend. Free, out and other have the same colours here
// as in driverPie(), so the two charts read alike.
QByteArray vehiclePie(const Dashboard::FleetCounts& c) {
    const QJsonArray data{item(QStringLiteral("可用"), c.carFree, "rgb(91,143,250)"),
                          item(QStringLiteral("出车"), c.carOut, "rgb(251,99,139)"),
                          item(QStringLiteral("维保"), c.carWorkshop, "rgb(255,209,11)"),
                          item(QStringLiteral("其它"), c.carOther, "rgb(80,84,114)")};
    return json(pie(QStringLiteral("车辆状态"), QStringLiteral("辆"), data, true, 0));
}

QByteArray driverPie(const Dashboard::FleetCounts& c) {
    const QJsonArray data{item(QStringLiteral("空闲"), c.drvFree, "rgb(91,143,250)"),
                          item(QStringLiteral("出车"), c.drvOut, "rgb(251,99,139)"),
                          item(QStringLiteral("其它"), c.drvOther, "rgb(80,84,114)")};
    return json(pie(QStringLiteral("司机状态"), QStringLiteral("人"), data, false, 20));
}

// Labels, costs and income are matched by position: entry i of each belongs to the same day. The
// lengths are not compared here, so the caller must supply them equal.
QByteArray costBars(const Dashboard::Series& s) {
    QJsonArray labels;
    for (const QString& l : s.labels)
        labels.append(l);
    // The axis trigger gives one tooltip per day with both its bars, and the left margin of 75
    // leaves room for the amounts on the value axis.
    const QJsonObject o{
        {QStringLiteral("title"),
         QJsonObject{{QStringLiteral("text"), QStringLiteral("最近7天车辆的支出收入情况")},
                     {QStringLiteral("left"), 20},
                     {QStringLiteral("textStyle"), QJsonObject{{QStringLiteral("fontSize"), 12}, {QStringLiteral("color"), QStringLiteral("rgb(100,100,100)")}}}}},
        {QStringLiteral("tooltip"),
         QJsonObject{{QStringLiteral("trigger"), QStringLiteral("axis")},
                     {QStringLiteral("axisPointer"), QJsonObject{{QStringLiteral("type"), QStringLiteral("shadow")}}}}},
        {QStringLiteral("legend"), QJsonObject{{QStringLiteral("right"), 20}, {QStringLiteral("top"), 0}}},
        {QStringLiteral("grid"), QJsonObject{{QStringLiteral("left"), 75}, {QStringLiteral("bottom"), 45}, {QStringLiteral("right"), 20}}},
        {QStringLiteral("xAxis"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("category")},
                                                         {QStringLiteral("axisTick"), QJsonObject{{QStringLiteral("show"), false}}},
                                                         {QStringLiteral("data"), labels}}}},
        {QStringLiteral("yAxis"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("value")}}}},
        {QStringLiteral("series"), QJsonArray{bar(QStringLiteral("支出"), s.costs, "rgb(91,143,250)"),
                                              bar(QStringLiteral("收入"), s.income, "rgb(69,183,253)")}}};
    return json(o);
}

// `values` goes with `labels` by position, one measured point per fill-up.
QByteArray consumptionTrend(const QString& title, const QStringList& labels, const QList<db::Decimal>& values,
                            const std::optional<db::Decimal>& rated, const std::optional<db::Decimal>& median) {
    QJsonArray x;
    for (const QString& l : labels)
        x.append(l);
    // The chart draws numbers: the decimals are handed over as their shown text's value.
    auto points = [](const QList<db::Decimal>& v) {
        QJsonArray a;
        for (const db::Decimal& d : v)
            a.append(d.rounded(2).toDouble());
        return a;
    };
    // Repeats the figure once per label so that the line spans the whole axis: 8.5 with three
    // labels gives 8.5, 8.5, 8.5. Without labels the line is empty.
    auto flat = [&](const db::Decimal& d) {
        return points(QList<db::Decimal>(labels.size(), d));
    };
    auto line = [](const QString& name, const QJsonArray& data, const char* colour, bool dashed) {
        QJsonObject s{{QStringLiteral("name"), name},
                      {QStringLiteral("type"), QStringLiteral("line")},
                      {QStringLiteral("data"), data},
                      {QStringLiteral("symbol"), dashed ? QStringLiteral("none") : QStringLiteral("circle")},
                      {QStringLiteral("itemStyle"), QJsonObject{{QStringLiteral("color"), QLatin1String(colour)}}}};
        if (dashed)
            s.insert(QStringLiteral("lineStyle"), QJsonObject{{QStringLiteral("type"), QStringLiteral("dashed")}});
        return s;
    };
    // Always the three series (empty where unknown): a later option goes into the chart in
    // place, and a series left out would keep the previous vehicle's line.
    const QJsonArray series{line(QStringLiteral("百公里消耗"), points(values), "rgb(91,143,250)", false),
                            line(QStringLiteral("额定"), rated ? flat(*rated) : QJsonArray(), "rgb(250,140,22)", true),
                            line(QStringLiteral("同车型中位"), median ? flat(*median) : QJsonArray(), "rgb(90,200,120)", true)};
    // `scale` frees the value axis from starting at 0, so figures such as 8.1 and 8.6 lie visibly
    // apart.
    const QJsonObject o{
        {QStringLiteral("title"),
         QJsonObject{{QStringLiteral("text"), title},
                     {QStringLiteral("left"), 20},
                     {QStringLiteral("textStyle"), QJsonObject{{QStringLiteral("fontSize"), 12}, {QStringLiteral("color"), QStringLiteral("rgb(100,100,100)")}}}}},
        {QStringLiteral("animation"), false},
        {QStringLiteral("tooltip"), QJsonObject{{QStringLiteral("trigger"), QStringLiteral("axis")}}},
        {QStringLiteral("legend"), QJsonObject{{QStringLiteral("right"), 20}, {QStringLiteral("top"), 0}}},
        {QStringLiteral("grid"), QJsonObject{{QStringLiteral("left"), 50}, {QStringLiteral("bottom"), 30}, {QStringLiteral("right"), 20}}},
        {QStringLiteral("xAxis"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("category")}, {QStringLiteral("data"), x}}}},
        {QStringLiteral("yAxis"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("value")}, {QStringLiteral("scale"), true}}}},
        {QStringLiteral("series"), series}};
    return json(o);
}

// The order of the parts matters: the library loads in the head, the chart area comes next, and
// the script that uses both stands last. `option` is inserted unquoted, so it has to be a complete
// JavaScript expression, which a JSON object is.
QByteArray page(const QString& libraryName, const QSize& size, const QByteArray& option) {
    QByteArray html;
    html += "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
    html += "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n";
    html += "<meta charset=\"utf-8\"/>\n";
    html += "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=9,10,11\"/>\n";
    html += "<title>ECharts</title>\n";
    html += "<style type=\"text/css\">html,body{margin:0;padding:0;background:transparent;}</style>\n";
    html += "<script type=\"text/javascript\" src=\"" + libraryName.toUtf8() + "\"></script>\n";
    html += "</head>\n<body>\n";
    // ECharts takes its size from this element when it starts, so the pixels must be set before
    // init; an empty div would have no height.
    html += "<div id=\"main\" style=\"width:" + QByteArray::number(size.width()) + "px;height:" +
            QByteArray::number(size.height()) + "px\"></div>\n";
    // On a window resize the area gets its new pixels first, because chart.resize() measures it
    // again. update() uses the merging form of setOption: parts that an option does not name stay
    // in the chart.
    html += "<script type=\"text/javascript\">\n"
            "var chart = echarts.init(document.getElementById('main'));\n"
            "chart.setOption(" + option + ");\n"
            "function update(option) { chart.setOption(option); }\n"
            "window.onresize = function () {\n"
            "  var m = document.getElementById('main');\n"
            "  m.style.width = window.innerWidth + 'px';\n"
            "  m.style.height = window.innerHeight + 'px';\n"
            "  chart.resize();\n"
            "};\n"
            "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace ChartPages
