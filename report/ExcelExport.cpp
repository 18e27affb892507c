/*
 * Turns each page of a laid-out Document into one sheet of an xlsx workbook through libxlsxwriter.
 * writeXlsx opens the workbook, lets a single Writer build the sheets and closes the workbook,
 * which is when the file gets written. For a page, the edges of the items are gathered first and
 * become the grid; borders are then collected per cell, and after that texts, border-only cells
 * and pictures are written. The borders must be complete before the first cell is written, because
 * a cell's format carries them. Formats and picture bytes are shared by the sheets and live in the
 * Writer until the close.
 */
#include "report/ExcelExport.h"

#include "report/Format.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <list>

namespace report {

namespace {

// Besides joining edges, this decides when a line counts as horizontal or vertical. It is about 3
// pixels at kPxPerMm.
constexpr double kSnapMm = 0.8;
// About 3.78, so a column 25.4 mm wide becomes 96 pixels.
constexpr double kPxPerMm = 96.0 / 25.4;

// Sorted distinct edges; values closer than kSnapMm to the previous kept edge join it.
class Edges {
public:
    // Values may come in any order; index(), cells() and at() have meaning once build() has run.
    void add(double v) { m_raw.push_back(v); }
    void build() {
        std::sort(m_raw.begin(), m_raw.end());
        // The distance is taken from the last kept edge, not from the neighbouring value, so a
        // long run of close values does not collapse into one edge: 0, 0.6 and 1.0 keep 0 and 1.0.
        for (double v : m_raw)
            if (m_edges.empty() || v - m_edges.back() >= kSnapMm)
                m_edges.push_back(v);
        // The grid needs at least one cell. Without values the edges become 0 and 10; a single
        // value v gives v and v + 10.
        if (m_edges.size() < 2)
            m_edges.push_back((m_edges.empty() ? 0 : m_edges.back()) + 10);
    }
    // The index of the edge nearest to v.
    int index(double v) const {
        auto it = std::lower_bound(m_edges.begin(), m_edges.end(), v);
        int i = int(it - m_edges.begin());
        if (i >= int(m_edges.size()))
            return int(m_edges.size()) - 1;
        // A value dropped by build() goes to whichever kept edge is closer, which may be the later
        // one: with edges 0 and 1.0, the value 0.6 has index 1. A tie also goes to the later edge.
        if (i > 0 && v - m_edges[size_t(i - 1)] < m_edges[size_t(i)] - v)
            --i;
        return i;
    }
    // One less than the number of edges, so the index of the last edge equals cells() and is not a
    // valid cell index. Callers clamp it or test for it.
    int cells() const { return int(m_edges.size()) - 1; }
    double at(int i) const { return m_edges[size_t(i)]; }

private:
    std::vector<double> m_raw;
    std::vector<double> m_edges;
};

// Maps a pen width in points to one of Excel's line weights: 0.5 becomes thin, 1 medium and 2
// thick. Zero and negative widths give no border.
uint8_t borderOf(double points) {
    if (points <= 0)
        return LXW_BORDER_NONE;
    if (points <= 0.8)
        return LXW_BORDER_THIN;
    if (points <= 1.6)
        return LXW_BORDER_MEDIUM;
    return LXW_BORDER_THICK;
}

// Packs the colour as 0xRRGGBB, the form libxlsxwriter takes; the alpha part is dropped.
lxw_color_t rgb(const QColor& c) {
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

// Border weight on each side of one grid cell, where 0 means none. Adjoining cells do not share a
// side: a border is stored in the cell it was set on.
struct Cell {
    uint8_t left = 0, top = 0, right = 0, bottom = 0;
};

// Holds what the sheets of one workbook have in common. Formats belong to the workbook that made
// them, so a Writer serves one workbook, and it has to outlive workbook_close because of the
// picture bytes.
class Writer {
public:
    Writer(lxw_workbook* wb, const Document& doc) : m_wb(wb), m_doc(doc) {}

    // Returns the format for this combination and creates it on the first request, so equal cells
    // share one. Style -1 stands for borders alone. Whatever influences the result has to be part
    // of the key, or cells that differ would get the same format.
    lxw_format* format(int style, const Cell& c, bool wrap, const QString& numFormat) {
        // The number format is inserted last, so a percent sign inside it cannot be taken for a
        // place marker by a later arg().
        const QString key = QStringLiteral("%1|%2%3%4%5|%6|%7")
                                .arg(style)
                                .arg(c.left)
                                .arg(c.top)
                                .arg(c.right)
                                .arg(c.bottom)
                                .arg(wrap)
                                .arg(numFormat);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return *it;
        lxw_format* f = workbook_add_format(m_wb);
        if (style >= 0) {
            const TextStyle& st = m_doc.styles[size_t(style)];
            format_set_font_name(f, st.family.toUtf8().constData());
            format_set_font_size(f, st.size);
            if (st.bold)
                format_set_bold(f);
            if (st.italic)
                format_set_italic(f);
            if (st.underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (st.color != Qt::black)
                format_set_font_color(f, rgb(st.color));
            if (st.background.isValid()) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, rgb(st.background));
            }
            if (st.halign & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else if (st.halign & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else if (st.halign & Qt::AlignJustify)
                format_set_align(f, LXW_ALIGN_JUSTIFY);
            else
                format_set_align(f, LXW_ALIGN_LEFT);
            if (st.valign & Qt::AlignTop)
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            else if (st.valign & Qt::AlignBottom)
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
            else
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            if (wrap)
                format_set_text_wrap(f);
            if (!numFormat.isEmpty())
                format_set_num_format(f, numFormat.toUtf8().constData());
        }
        if (c.left)
            format_set_left(f, c.left);
        if (c.top)
            format_set_top(f, c.top);
        if (c.right)
            format_set_right(f, c.right);
        if (c.bottom)
            format_set_bottom(f, c.bottom);
        m_formats.insert(key, f);
        return f;
    }

    // Needs a valid page index and a non-null error, which is filled when the result is false.
    bool sheet(int pageIndex, QString* error) {
        const Page& page = m_doc.pages[size_t(pageIndex)];
        const QByteArray name = QStringLiteral("第%1页").arg(pageIndex + 1).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, name.constData());
        if (!ws) {
            *error = QStringLiteral("无法添加工作表");
            return false;
        }
        setupPage(ws);

        Edges xs, ys;
        for (const Item& it : page.items) {
            const QRectF r = it.rect.normalized();
            xs.add(r.left());
            ys.add(r.top());
            // Pictures float above the cells and need just a corner to be anchored at. Their right
            // and bottom edges would split columns and rows for nothing.
            if (it.kind != Item::Image) {
                xs.add(r.right());
                ys.add(r.bottom());
            }
        }
        xs.build();
        ys.build();
        const int cols = xs.cells(), rows = ys.cells();
        for (int c = 0; c < cols; ++c)
            worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c),
                                        std::max(1u, unsigned(std::lround((xs.at(c + 1) - xs.at(c)) * kPxPerMm))),
                                        nullptr);
        for (int r = 0; r < rows; ++r)
            worksheet_set_row_pixels(ws, lxw_row_t(r),
                                     std::max(1u, unsigned(std::lround((ys.at(r + 1) - ys.at(r)) * kPxPerMm))), nullptr);

        // One flat array in row order: with 5 columns, the cell in row 2, column 3 is entry 2 * 5
        // + 3 = 13.
        std::vector<Cell> grid(size_t(rows) * size_t(cols));
        auto cell = [&](int r, int c) -> Cell& { return grid[size_t(r) * size_t(cols) + size_t(c)]; };
        struct Range {
            int r1, c1, r2, c2;
        };
        // Turns edge indexes into an inclusive cell range, hence the - 1: a box from edge 2 to
        // edge 4 covers cells 2 and 3. The clamps give a box whose two sides fall on the same edge
        // one cell all the same.
        auto rangeOf = [&](const QRectF& rect) {
            const QRectF n = rect.normalized();
            Range g{ys.index(n.top()), xs.index(n.left()), ys.index(n.bottom()) - 1, xs.index(n.right()) - 1};
            g.r1 = std::clamp(g.r1, 0, rows - 1);
            g.c1 = std::clamp(g.c1, 0, cols - 1);
            g.r2 = std::clamp(g.r2, g.r1, rows - 1);
            g.c2 = std::clamp(g.c2, g.c1, cols - 1);
            return g;
        };
        // Marks the outer sides of the range and leaves the cells inside alone. A zero weight
        // returns early so that it does not wipe a border set by an earlier item; otherwise the
        // later item wins.
        auto box = [&](const Range& g, int sides, uint8_t b) {
            if (!b)
                return;
            for (int r = g.r1; r <= g.r2; ++r) {
                if (sides & FrameLeft)
                    cell(r, g.c1).left = b;
                if (sides & FrameRight)
                    cell(r, g.c2).right = b;
            }
            for (int c = g.c1; c <= g.c2; ++c) {
                if (sides & FrameTop)
                    cell(g.r1, c).top = b;
                if (sides & FrameBottom)
                    cell(g.r2, c).bottom = b;
            }
        };

        // Borders first: frames of texts, rectangles and lines.
        for (const Item& it : page.items) {
            if (it.kind == Item::Text) {
                const TextStyle& st = m_doc.styles[size_t(it.style)];
                if (st.frame)
                    box(rangeOf(it.rect), st.frame, borderOf(st.frameWidth));
            } else if (it.kind == Item::Rect && it.pen > 0) {
                box(rangeOf(it.rect), FrameAll, borderOf(it.pen));
            } else if (it.kind == Item::Line) {
                const uint8_t b = borderOf(it.pen);
                const QRectF n = it.rect.normalized();
                if (n.height() < kSnapMm) {
                    // The line at edge r is the top of row r. The last edge has no row below it,
                    // so there the line becomes the bottom of the last row. c2 is an edge index
                    // too, so the loop stops before it.
                    const int r = ys.index(n.top());
                    const int c1 = xs.index(n.left()), c2 = xs.index(n.right());
                    for (int c = c1; c < c2 && c < cols; ++c) {
                        if (r < rows)
                            cell(r, c).top = b;
                        else
                            cell(rows - 1, c).bottom = b;
                    }
                } else if (n.width() < kSnapMm) {
                    // The same for columns: the left side of column c, or the right side of the
                    // last column at the sheet's end.
                    const int c = xs.index(n.left());
                    const int r1 = ys.index(n.top()), r2 = ys.index(n.bottom());
                    for (int r = r1; r < r2 && r < rows; ++r) {
                        if (c < cols)
                            cell(r, c).left = b;
                        else
                            cell(r, cols - 1).right = b;
                    }
                }
            }
        }

        // Texts, merged over the cells they cover. Smaller texts go first; a text that overlaps
        // cells already taken keeps the free part of its range that starts at its top-left
        // (or the first free cell of its range).
        std::vector<bool> written(grid.size(), false);
        auto taken = [&](int r, int c) { return written[size_t(r) * size_t(cols) + size_t(c)]; };
        std::vector<const Item*> textItems;
        // A text without characters is kept when its style has a background, as the fill would be
        // lost otherwise.
        for (const Item& it : page.items)
            if (it.kind == Item::Text && (!it.text.isEmpty() || m_doc.styles[size_t(it.style)].background.isValid()))
                textItems.push_back(&it);
        // Going from small to large lets a label that lies on a big box keep its cells, while the
        // box takes what is left. The stable sort leaves texts of equal area in page order.
        std::stable_sort(textItems.begin(), textItems.end(), [](const Item* a, const Item* b) {
            return a->rect.width() * a->rect.height() < b->rect.width() * b->rect.height();
        });
        for (const Item* itp : textItems) {
            const Item& it = *itp;
            const Range full = rangeOf(it.rect);
            Range g = full;
            bool found = !taken(g.r1, g.c1);
            for (int r = full.r1; r <= full.r2 && !found; ++r)
                for (int c = full.c1; c <= full.c2 && !found; ++c)
                    if (!taken(r, c)) {
                        g.r1 = r;
                        g.c1 = c;
                        found = true;
                    }
            if (!found)
                continue;  // wholly under other texts
            // Grows to the right along the first row, then down as long as the full width is free.
            // In a range of 3 by 3 cells with just the bottom right one taken, this yields the
            // upper two rows at full width.
            g.c2 = g.c1;
            while (g.c2 + 1 <= full.c2 && !taken(g.r1, g.c2 + 1))
                ++g.c2;
            g.r2 = g.r1;
            for (bool more = true; more && g.r2 + 1 <= full.r2;) {
                for (int c = g.c1; c <= g.c2 && more; ++c)
                    more = !taken(g.r2 + 1, c);
                if (more)
                    ++g.r2;
            }
            const TextStyle& st = m_doc.styles[size_t(it.style)];
            const bool wrap = st.wrap || !it.lines.isEmpty();
            const QString num = it.hasNumber ? excelNumberFormat(st.format) : QString();
            lxw_format* f = format(it.style, cell(g.r1, g.c1), wrap, num);
            const QByteArray text = it.text.toUtf8();
            if (g.r2 > g.r1 || g.c2 > g.c1) {
                // Merging gives the whole range the one format f, so the other cells are rewritten
                // afterwards with formats that hold their own borders. Without this the frame
                // around a merged text would be wrong. The library refuses to merge a single cell,
                // hence the condition above.
                worksheet_merge_range(ws, lxw_row_t(g.r1), lxw_col_t(g.c1), lxw_row_t(g.r2), lxw_col_t(g.c2), "", f);
                for (int r = g.r1; r <= g.r2; ++r)
                    for (int c = g.c1; c <= g.c2; ++c) {
                        written[size_t(r) * size_t(cols) + size_t(c)] = true;
                        if (r == g.r1 && c == g.c1)
                            continue;
                        worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), format(it.style, cell(r, c), wrap, num));
                    }
            }
            written[size_t(g.r1) * size_t(cols) + size_t(g.c1)] = true;
            // The top-left cell is written last and replaces the empty text left by the merge. An
            // infinite or NaN number cannot be stored in a cell, so its printed text is used.
            if (it.hasNumber && std::isfinite(it.number))
                worksheet_write_number(ws, lxw_row_t(g.r1), lxw_col_t(g.c1), it.number, f);
            else if (!text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(g.r1), lxw_col_t(g.c1), text.constData(), f);
            else
                worksheet_write_blank(ws, lxw_row_t(g.r1), lxw_col_t(g.c1), f);
        }

        // Cells with borders only.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const Cell& k = cell(r, c);
                // A cell covered by a text already has its borders in its format, and a blank
                // written here would erase the text.
                if (written[size_t(r) * size_t(cols) + size_t(c)] || !(k.left || k.top || k.right || k.bottom))
                    continue;
                worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), format(-1, k, false, QString()));
            }

        // Pictures, at 96 dots per inch so that their size in pixels is their size on the sheet.
        for (const Item& it : page.items) {
            if (it.kind != Item::Image || it.image.isNull())
                continue;
            const QRectF n = it.rect.normalized();
            const int c = std::clamp(xs.index(n.left()), 0, cols - 1);
            const int r = std::clamp(ys.index(n.top()), 0, rows - 1);
            QImage img = it.image.convertToFormat(QImage::Format_ARGB32);
            img.setDotsPerMeterX(3780);
            img.setDotsPerMeterY(3780);
            m_images.emplace_back();
            // The PNG is written straight into the list element, so the bytes outlast this loop.
            QBuffer buf(&m_images.back());
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            lxw_image_options opt{};
            opt.x_offset = int32_t(std::lround((n.left() - xs.at(c)) * kPxPerMm));
            opt.y_offset = int32_t(std::lround((n.top() - ys.at(r)) * kPxPerMm));
            // Size on the page divided by the picture's own pixels: 200 pixels shown 25.4 mm wide
            // give 96 / 200 = 0.48.
            opt.x_scale = n.width() * kPxPerMm / img.width();
            opt.y_scale = n.height() * kPxPerMm / img.height();
            opt.object_position = LXW_OBJECT_MOVE_AND_SIZE;
            const QByteArray& bytes = m_images.back();
            if (worksheet_insert_image_buffer_opt(ws, lxw_row_t(r), lxw_col_t(c),
                                                  reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                  size_t(bytes.size()), &opt) != LXW_NO_ERROR) {
                *error = QStringLiteral("无法插入图片");
                return false;
            }
        }
        return true;
    }

    void setupPage(lxw_worksheet* ws) {
        const PageSetup& p = m_doc.page;
        uint8_t paper = 9;  // A4
        // A paper name not listed here keeps the preset value.
        if (p.paper == QLatin1String("A3"))
            paper = 8;
        else if (p.paper == QLatin1String("A5"))
            paper = 11;
        else if (p.paper == QLatin1String("B5"))
            paper = 13;
        else if (p.paper == QLatin1String("Letter"))
            paper = 1;
        worksheet_set_paper(ws, paper);
        if (p.landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        // The sheet's columns start at the report's leftmost item, so small margins suffice.
        worksheet_set_margins(ws, 0.3, 0.3, 0.3, 0.3);
        // The sheet is scaled to a single printed page, so rounding in the column and row sizes
        // cannot push a strip onto a second one.
        worksheet_fit_to_pages(ws, 1, 1);
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    }

private:
    // Not owned; writeXlsx creates and closes it.
    lxw_workbook* m_wb;
    const Document& m_doc;
    // Keyed by the text built in format(); the formats themselves are owned by the workbook.
    QHash<QString, lxw_format*> m_formats;
    // A list does not move its elements as it grows, so pointers to earlier pictures stay valid.
    std::list<QByteArray> m_images;  // kept until the workbook is closed
};

}  // namespace

// The error pointer may be null here, so the pages report into a local text that is copied at the
// end.
bool writeXlsx(const Document& doc, const QString& path, QString* error) {
    QString err;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件%1").arg(path);
        return false;
    }
    {
        lxw_doc_properties props{};
        const QByteArray title = doc.name.toUtf8();
        props.title = const_cast<char*>(title.constData());
        workbook_set_properties(wb, &props);
        Writer w(wb, doc);
        bool ok = true;
        for (int i = 0; i < doc.pageCount() && ok; ++i)
            ok = w.sheet(i, &err);
        // An Excel workbook needs at least one sheet, even for a document without pages.
        if (doc.pageCount() == 0)
            workbook_add_worksheet(wb, QStringLiteral("第1页").toUtf8().constData());
        // Closing writes the file and frees the workbook, so it also runs after a failed page. The
        // Writer is still alive at this point, and wb must not be used afterwards. If a page
        // failed, its message is reported rather than the result of closing.
        const lxw_error rc = workbook_close(wb);
        if (!ok || rc != LXW_NO_ERROR) {
            if (error)
                *error = ok ? QString::fromUtf8(lxw_strerror(rc)) : err;
            return false;
        }
    }
    return true;
}

}  // namespace report
