/*
 * Reads the text of a PDF back with its position, so that tests can check what was printed where.
 * pdfWords() writes the bytes to a temporary file, runs pdftotext on it and parses the word boxes
 * from its output into millimetres. textInside() then picks the words of one area from that list
 * and puts them into reading order; it runs no tool, so one list can serve many areas.
 */
#include "kit/PdfText.h"

#include "kit/Widgets.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <algorithm>

namespace qinghe::testkit {

QList<PdfWord> pdfWords(const QByteArray& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        failTest(QStringLiteral("pdftotext is missing: run scripts/install-deps (poppler-utils)"));
        return {};
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("document.pdf")));
    // An invalid folder, a failed open and a short write end the same way; the order matters
    // because each check relies on the one before.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        failTest(QStringLiteral("cannot write the PDF to read it back"));
        return {};
    }
    // Closing flushes the buffered bytes to disk before the other process opens the file.
    file.close();
    QProcess process;
    // The final "-" sends the result to standard output instead of a file.
    process.start(tool, {QStringLiteral("-bbox"), file.fileName(), QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        failTest(QStringLiteral("pdftotext failed: ") + QString::fromUtf8(process.readAllStandardError()));
        return {};
    }
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // <page width="595.276" ...> then <word xMin="…" yMin="…" xMax="…" yMax="…">text</word>, in points.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
                       "([^<]*)</word>"));
    // A point is 1/72 inch and an inch 25.4 mm, so a page width of 595.276 points becomes 210 mm,
    // that of A4.
    const double mm = 25.4 / 72;
    QList<PdfWord> words;
    // The first page tag raises this to 0, the number of the first page.
    int page = -1;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble() * mm, match.captured(2).toDouble() * mm);
        const QPointF bottomRight(match.captured(3).toDouble() * mm, match.captured(4).toDouble() * mm);
        // The captured text is still HTML, so going through fromHtml() turns entities such as
        // &amp; back into characters.
        words.append(
            {page, QRectF(topLeft, bottomRight), QTextDocumentFragment::fromHtml(match.captured(5)).toPlainText()});
    }
    return words;
}

QString textInside(const QList<PdfWord>& words, int page, const QRectF& rect)
{
    QList<PdfWord> inside;
    for (const PdfWord& word : words)
        if (word.page == page && rect.contains(word.rect.center()))
            inside.append(word);
    // Into lines (a word whose top is within half a line of the line's first word joins it), then each
    // line left to right.
    std::sort(inside.begin(), inside.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.rect.top() < b.rect.top(); });
    QList<QList<PdfWord>> lines;
    for (const PdfWord& word : inside) {
        // Measured from the line's first word, so small offsets cannot add up along a line. With
        // words 4 mm high, tops at 10 and 11 share a line (1 is not above 2), while a top at 15
        // starts a new one.
        if (lines.isEmpty() || word.rect.top() - lines.last().first().rect.top() > word.rect.height() / 2)
            lines.append(QList<PdfWord>());
        lines.last().append(word);
    }
    inside.clear();
    for (QList<PdfWord>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.rect.left() < b.rect.left(); });
        inside += line;
    }
    QString text;
    for (const PdfWord& word : inside)
        text += word.text;
    return text;
}

} // namespace qinghe::testkit
