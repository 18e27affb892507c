#pragma once
#include "report/Document.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;

namespace report {

// Draws one page with its top-left corner at `origin` (device pixels), `pxPerMm` device pixels
// to the millimetre. The same drawing serves the preview, the printer, PDF and images.
void drawPage(QPainter& p, const Document& doc, int page, double pxPerMm, QPointF origin = QPointF());

// The page as an image with a white sheet (`dpi` dots per inch).
QImage renderPage(const Document& doc, int page, double dpi);

// Writes every page to a PDF file; false with `error` set when the file cannot be written.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr);

// Prints pages from..to (1-based, 0 = all) on a printer the caller has set up; sets the
// printer's page size and orientation from the document first.
bool printDocument(const Document& doc, QPrinter& printer, int from = 0, int to = 0);

// The page layout of a document for printers and PDF writers.
QPageLayout pageLayout(const Document& doc);

}  // namespace report
