/*
 * Gives a report run a printer source whose open() returns a new forwarding wrapper each time,
 * while every wrapper passes each call to the one RecordingDevice the source owns. Records from
 * several opens therefore pile up on that device and stay after the run destroys its PrintDevice.
 * `present` sets what available() reports.
 */
#pragma once

#include "reports/RecordingDevice.h"

#include <memory>

namespace testsupport {

// Hands every run the same recording device, so the test reads what the run drew.
class KeptRecordingPrinter final : public reports::PrinterSource
{
public:
    // The three sizes go straight to the device; the defaults are 800 by 1100 units at 72 per
    // inch.
    explicit KeptRecordingPrinter(int pageWidth = 800, int pageHeight = 1100, int resolution = 72)
        : device(pageWidth, pageHeight, resolution)
    {
    }
    reports::RecordingDevice device;
    // open() does not check this flag, so a run that opens anyway still records.
    bool present = true;
    // Counts calls to open(), so a test can tell whether and how often a run opened the printer.
    int opened = 0;

    bool available() const override { return present; }
    std::unique_ptr<reports::PrintDevice> open() override
    {
        ++opened;
        return std::make_unique<Forward>(device);
    }

private:
    class Forward final : public reports::PrintDevice
    {
    public:
        explicit Forward(reports::RecordingDevice &d) : m_d(d) {}
        bool beginJob() override { return m_d.beginJob(); }
        bool newPage() override { return m_d.newPage(); }
        bool endJob() override { return m_d.endJob(); }
        int pageWidth() const override { return m_d.pageWidth(); }
        int pageHeight() const override { return m_d.pageHeight(); }
        QSize paperSize() const override { return m_d.paperSize(); }
        QPoint printableOffset() const override { return m_d.printableOffset(); }
        int resolutionX() const override { return m_d.resolutionX(); }
        int resolutionY() const override { return m_d.resolutionY(); }
        void setFont(const QFont &font) override { m_d.setFont(font); }
        QFont font() const override { return m_d.font(); }
        int textWidth(const QString &text) const override { return m_d.textWidth(text); }
        int textHeight(const QString &text) const override { return m_d.textHeight(text); }
        void drawText(int x, int y, const QString &text) override { m_d.drawText(x, y, text); }
        void drawLine(int x1, int y1, int x2, int y2) override { m_d.drawLine(x1, y1, x2, y2); }
        void drawDottedLine(int x1, int y1, int x2, int y2) override
        {
            m_d.drawDottedLine(x1, y1, x2, y2);
        }
        void fillWhite(const QRect &rect) override { m_d.fillWhite(rect); }
        bool drawImage(const QString &file, const QRect &rect) override
        {
            return m_d.drawImage(file, rect);
        }

    private:
        // Only a reference, so this wrapper must not outlive the source that made it.
        reports::RecordingDevice &m_d;
    };
};

} // namespace testsupport
