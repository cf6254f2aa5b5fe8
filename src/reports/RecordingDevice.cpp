/*
 * Records drawing instead of drawing. Each call appends one formatted string to m_records, and
 * text metrics come only from the font's point size, so tests get layouts they can predict
 * exactly.
 */
#include "RecordingDevice.h"

#include <QImageReader>

namespace reports {

QStringList RecordingDevice::recordsOf(const QString &kind) const
{
    QStringList out;
    const QString prefix = kind + u' ';
    for (const QString &r : m_records)
        if (r == kind || r.startsWith(prefix))
            out.append(r);
    return out;
}

bool RecordingDevice::beginJob()
{
    if (m_failBegin)
        return false;
    m_records.append(QStringLiteral("begin"));
    // The count restarts at 1 for each job. Each newPage adds one, so begin followed by two pages
    // gives 3. A failed begin records nothing and leaves the count alone.
    m_pages = 1;
    return true;
}

bool RecordingDevice::newPage()
{
    m_records.append(QStringLiteral("page"));
    ++m_pages;
    return true;
}

bool RecordingDevice::endJob()
{
    m_records.append(QStringLiteral("end"));
    return true;
}

// Example: at 12 points "abc" is 36 units wide and every text is 24 high. A font with no point
// size (pointSize() returns -1) counts as 10.
int RecordingDevice::textWidth(const QString &text) const { return int(text.size()) * points(); }

int RecordingDevice::textHeight(const QString &) const { return 2 * points(); }

void RecordingDevice::drawText(int x, int y, const QString &text)
{
    // A bold run gives "text 10 20 B |Total|" and a plain one gives "text 10 20 |Total|".
    m_records.append(QStringLiteral("text %1 %2 %3|%4|")
                         .arg(x)
                         .arg(y)
                         .arg(m_font.bold() ? QStringLiteral("B ") : QString())
                         .arg(text));
}

void RecordingDevice::drawLine(int x1, int y1, int x2, int y2)
{
    m_records.append(QStringLiteral("line %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2));
}

void RecordingDevice::drawDottedLine(int x1, int y1, int x2, int y2)
{
    m_records.append(QStringLiteral("dots %1 %2 %3 %4").arg(x1).arg(y1).arg(x2).arg(y2));
}

bool RecordingDevice::drawImage(const QString &file, const QRect &rect)
{
    // An unreadable or missing file is still recorded, as "noimage FILE", and the call fails so
    // callers' fallback paths can be tested.
    if (!QImageReader(file).canRead()) {
        m_records.append(QStringLiteral("noimage ") + file);
        return false;
    }
    m_records.append(QStringLiteral("image %1 %2 %3 %4 %5")
                         .arg(file)
                         .arg(rect.x())
                         .arg(rect.y())
                         .arg(rect.width())
                         .arg(rect.height()));
    return true;
}

std::unique_ptr<PrintDevice> RecordingPrinter::open()
{
    // This is a printer that is present but cannot be opened. Otherwise the device gets the
    // printer's page size and the default resolution of 100.
    if (failOpen)
        return nullptr;
    return std::make_unique<RecordingDevice>(pageWidth, pageHeight);
}

} // namespace reports
