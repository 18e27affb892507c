/*
 * Draws laid-out pages onto any QPainter and uses that one routine for images, PDF files and
 * printers. Items carry their positions in millimetres; drawPage() walks them in order, so later
 * items cover earlier ones, and scales them with a factor of device pixels per millimetre. Each
 * output function derives this factor from its device's resolution as dpi / 25.4. The PDF and
 * printer paths also share pageLayout(), so both get the same sheet.
 */
#include "report/Painter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

// One point is 1/72 inch, about 0.353 mm.
constexpr double kMmPerPt = 25.4 / 72.0;

// Turns a width in points into device pixels. At 600 dpi (23.62 px/mm) 1 point gives 8.33 pixels;
// at 96 dpi (3.78 px/mm) 0.5 point gives 0.67 and is raised to 1.
QPen pen(double points, const QColor& color, Qt::PenStyle style, double pxPerMm) {
    const double w = points * kMmPerPt * pxPerMm;
    QPen p(color, w < 1.0 ? 1.0 : w, style);
    p.setCosmetic(w < 1.0);  // never thinner than one device pixel
    // Square caps reach half a width past the end points, so the separately drawn sides of a frame
    // close at the corners.
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

QRectF toDevice(const QRectF& r, double s, QPointF o) {
    return QRectF(o.x() + r.x() * s, o.y() + r.y() * s, r.width() * s, r.height() * s);
}

// Paints background, text and frame in that order, so the frame stays visible on top. The style
// index must be valid for doc.styles; it is not checked here.
void drawText(QPainter& p, const Document& doc, const Item& it, double s, QPointF o) {
    const TextStyle& st = doc.styles[size_t(it.style)];
    const QRectF box = toDevice(it.rect, s, o);
    if (st.background.isValid())
        p.fillRect(box, st.background);
    if (!it.text.isEmpty()) {
        QFont f = st.font();
        const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
        // The painter turns points into pixels with the device's dpi, so that is divided out again
        // and s alone sets the size. With 96 dpi at 100% zoom, s is 96 / 25.4 and 10 points stay
        // 10; at 200% they become 20.
        f.setPointSizeF(st.size * s * 25.4 / dpi);
        p.setFont(f);
        p.setPen(st.color);
        const double pad = st.padding;
        const double lineH = st.lineHeight;
        const QStringList single{it.text};
        // Lines already broken by the layout are used as they are; without them the whole text is
        // one line. Nothing is wrapped here.
        const QStringList& lines = it.lines.isEmpty() ? single : it.lines;
        // The padding applies in full at the sides but with at most 1 mm above and below.
        const QRectF inner = it.rect.adjusted(pad, std::min(pad, 1.0), -pad, -std::min(pad, 1.0));
        // Height of all lines in mm, used to place them as one block. In an inner box 18 mm high,
        // three lines of 5 mm centred begin 9 - 7.5 = 1.5 mm below its top.
        const double block = lines.size() * lineH;
        double top = inner.top();
        if (st.valign & Qt::AlignVCenter)
            top = inner.center().y() - block / 2;
        else if (st.valign & Qt::AlignBottom)
            top = inner.bottom() - block;
        Qt::Alignment h = st.halign;
        if (h & Qt::AlignJustify)
            h = Qt::AlignLeft;
        // TextDontClip below lets glyphs reach past their line, so text marked as too large is
        // held inside the box by a clip, undone after the last line.
        if (it.overflow) {
            p.save();
            p.setClipRect(box);
        }
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF lr(inner.left(), top + i * lineH, inner.width(), lineH);
            p.drawText(toDevice(lr, s, o), int(h | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine), lines[i]);
        }
        if (it.overflow)
            p.restore();
    }
    if (st.frame) {
        p.setPen(pen(st.frameWidth, st.frameColor, Qt::SolidLine, s));
        if (st.frame & FrameLeft)
            p.drawLine(box.topLeft(), box.bottomLeft());
        if (st.frame & FrameTop)
            p.drawLine(box.topLeft(), box.topRight());
        if (st.frame & FrameRight)
            p.drawLine(box.topRight(), box.bottomRight());
        if (st.frame & FrameBottom)
            p.drawLine(box.bottomLeft(), box.bottomRight());
    }
}

}  // namespace

// An index outside the document draws nothing. The painter's state is saved and restored, so the
// caller finds its own pen, font and hints again.
void drawPage(QPainter& p, const Document& doc, int page, double s, QPointF o) {
    if (page < 0 || page >= doc.pageCount())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Item& it : doc.pages[size_t(page)].items) {
        switch (it.kind) {
        case Item::Text:
            drawText(p, doc, it, s, o);
            break;
        case Item::Line:
            p.setPen(pen(it.pen, it.penColor, it.penStyle, s));
            p.drawLine(QPointF(o.x() + it.rect.left() * s, o.y() + it.rect.top() * s),
                       QPointF(o.x() + it.rect.right() * s, o.y() + it.rect.bottom() * s));
            break;
        case Item::Rect: {
            const QRectF r = toDevice(it.rect, s, o);
            if (it.fill.isValid())
                p.fillRect(r, it.fill);
            // The fill comes first so the outline lies over it; a pen width of 0 means no outline.
            if (it.pen > 0) {
                p.setPen(pen(it.pen, it.penColor, it.penStyle, s));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case Item::Image:
            p.drawImage(toDevice(it.rect, s, o), it.image);
            break;
        }
    }
    p.restore();
}

QImage renderPage(const Document& doc, int page, double dpi) {
    const double s = dpi / 25.4;
    // At least one pixel each way, as a QImage of size 0 is null and cannot be painted on. 210 mm
    // at 96 dpi gives 793.7, so 794 pixels.
    QImage img(qMax(1, qRound(doc.page.width() * s)), qMax(1, qRound(doc.page.height() * s)), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    drawPage(p, doc, page, s);
    p.end();
    return img;
}

QPageLayout pageLayout(const Document& doc) {
    const PageSetup& ps = doc.page;
    QPageSize size;
    if (ps.paper == QLatin1String("A3"))
        size = QPageSize(QPageSize::A3);
    else if (ps.paper == QLatin1String("A4"))
        size = QPageSize(QPageSize::A4);
    else if (ps.paper == QLatin1String("A5"))
        size = QPageSize(QPageSize::A5);
    else if (ps.paper == QLatin1String("B5"))
        size = QPageSize(QPageSize::B5);
    else if (ps.paper == QLatin1String("Letter"))
        size = QPageSize(QPageSize::Letter);
    else
        size = QPageSize(QSizeF(ps.paperWidth, ps.paperHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    // The size is given upright and the orientation turns it. Margins are zero because item
    // positions count from the corner of the sheet.
    return QPageLayout(size, ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool writePdf(const Document& doc, const QString& path, QString* error) {
    {
        // Opened only to get a readable error text. This creates or empties the file, and the
        // block closes it again before the writer opens the same path.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter w(path);
    w.setResolution(600);
    w.setTitle(doc.name);
    w.setCreator(QStringLiteral("景辕车辆管理系统"));
    w.setPageLayout(pageLayout(doc));
    QPainter p;
    if (!p.begin(&w)) {
        if (error)
            *error = QStringLiteral("无法写入PDF文件");
        return false;
    }
    const double s = w.resolution() / 25.4;
    // begin() has already started the first page, so newPage() comes only before the later ones.
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            w.newPage();
        drawPage(p, doc, i, s);
    }
    return p.end();
}

bool printDocument(const Document& doc, QPrinter& printer, int from, int to) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
    if (printer.docName().isEmpty())
        printer.setDocName(doc.name);
    // Page numbers count from 1 here and from 0 in drawPage(). With 3 pages, from 2 to 9 prints
    // pages 2 and 3.
    const int first = from > 0 ? from : 1;
    const int last = to > 0 ? std::min(to, doc.pageCount()) : doc.pageCount();
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const double s = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        drawPage(p, doc, i - 1, s);
    }
    return p.end();
}

}  // namespace report
