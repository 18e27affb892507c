#pragma once
#include "report/Template.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// The result of laying out a report: pages of positioned items, in millimetres from the
// top-left corner of the sheet. Preview, printing, PDF and the Excel export all draw this.
namespace report {

struct TextStyle {
    QString family;
    double size = 9;  // points
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    QColor background;
    Qt::Alignment halign = Qt::AlignLeft;
    Qt::Alignment valign = Qt::AlignVCenter;
    int frame = 0;            // FrameSide bits
    double frameWidth = 0.5;  // points
    QColor frameColor = Qt::black;
    double padding = 0.8;     // millimetres
    QString format;           // the display pattern the text was made with
    bool wrap = false;
    double lineHeight = 0;    // millimetres, one line of this font
    // The font at its point size, without hinting (so widths scale with the resolution).
    QFont font() const;
};

struct Item {
    enum Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Text;
    bool overflow = false;   // Text: wider than its box, drawn clipped
    bool hasNumber = false;  // Text: made from one number (kept for the Excel export)
    int style = -1;          // Text: index into Document::styles
    QRectF rect;             // Line: from topLeft to bottomRight (may run backwards)
    QString text;
    QStringList lines;       // Text: the lines after wrapping, when more than one
    double number = 0;
    double pen = 0.5;        // Line, Rect, Image frame: points
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;             // Rect
    QImage image;            // Image
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    QString name;
    PageSetup page;
    std::vector<TextStyle> styles;
    std::vector<Page> pages;
    QStringList warnings;  // names that matched nothing, pictures that could not be read
    int pageCount() const { return int(pages.size()); }
};

}  // namespace report
