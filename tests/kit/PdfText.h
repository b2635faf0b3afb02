#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace qinghe::testkit {

// One word of a PDF page as pdftotext reads it back: its text and where it stands.
struct PdfWord {
    int page = 0; // from 0
    QRectF rect;  // millimetres from the page's top left corner
    QString text;
};

// The words of a PDF, read with pdftotext (poppler-utils, which scripts/install-deps installs). A
// PDF whose text cannot be read back gives no words and records a test failure saying why.
QList<PdfWord> pdfWords(const QByteArray& pdf);

// The text of the words whose middle lies inside `rect` on `page`, top to bottom and left to right,
// joined without spaces (pdftotext splits "2024-3-5 9:5" into two words).
QString textInside(const QList<PdfWord>& words, int page, const QRectF& rect);

} // namespace qinghe::testkit
