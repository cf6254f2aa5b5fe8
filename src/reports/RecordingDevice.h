#pragma once

#include "PrintDevice.h"

#include <QStringList>

namespace reports {

// A device with fixed metrics that writes down everything drawn on it, for tests and for the
// text view of tools/rpttool. A text is `points` device units wide per character and 2 x
// `points` high, bold or not; the page is a fixed size.
//
// Records, one per call: "begin", "page", "end", "text X Y [B] |text|", "line X1 Y1 X2 Y2",
// "dots X1 Y1 X2 Y2", "image FILE X Y W H" or "noimage FILE".
class RecordingDevice final : public PrintDevice
{
public:
    RecordingDevice(int pageWidth = 800, int pageHeight = 1100, int resolution = 100)
        : m_pageWidth(pageWidth), m_pageHeight(pageHeight), m_resolution(resolution)
    {
    }

    const QStringList &records() const { return m_records; }
    // The records of one kind ("text", "line", ...), in order.
    QStringList recordsOf(const QString &kind) const;
    // How many pages were started (begin plus every new page).
    int pages() const { return m_pages; }

    void failBegin(bool fail) { m_failBegin = fail; }

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    int pageWidth() const override { return m_pageWidth; }
    int pageHeight() const override { return m_pageHeight; }
    QSize paperSize() const override { return {m_pageWidth + 50, m_pageHeight + 50}; }
    QPoint printableOffset() const override { return {25, 25}; }
    int resolutionX() const override { return m_resolution; }
    int resolutionY() const override { return m_resolution; }
    void setFont(const QFont &font) override { m_font = font; }
    QFont font() const override { return m_font; }
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void drawText(int x, int y, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawDottedLine(int x1, int y1, int x2, int y2) override;
    void fillWhite(const QRect &) override {}
    bool drawImage(const QString &file, const QRect &rect) override;

private:
    int points() const { return m_font.pointSize() > 0 ? m_font.pointSize() : 10; }

    int m_pageWidth;
    int m_pageHeight;
    int m_resolution;
    QFont m_font;
    QStringList m_records;
    int m_pages = 0;
    bool m_failBegin = false;
};

// A current printer that hands out recording devices; `available` false plays "no printer".
class RecordingPrinter final : public PrinterSource
{
public:
    bool present = true;
    bool failOpen = false;
    int pageWidth = 800;
    int pageHeight = 1100;

    bool available() const override { return present; }
    std::unique_ptr<PrintDevice> open() override;
};

} // namespace reports
