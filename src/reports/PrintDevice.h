#pragma once

#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace reports {

// What reports, documents and labels ask of the device they are drawn on: a printer, a PDF
// file, the viewer's window or, in tests, a recording. Coordinates and sizes are device units;
// x grows to the right and y downwards from the top-left corner of the printable area.
class PrintDevice
{
public:
    virtual ~PrintDevice() = default;

    // One job per print run. beginJob() is false when the job cannot be started (nothing is
    // drawn then); endJob() is false when the output could not be finished.
    virtual bool beginJob() = 0;
    virtual bool newPage() = 0;
    virtual bool endJob() = 0;
    // The name the print queue shows for the next job; devices without a queue ignore it.
    virtual void setJobName(const QString &) {}

    // The printable area.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // The paper and where the printable area lies on it.
    virtual QSize paperSize() const = 0;
    virtual QPoint printableOffset() const = 0;
    // The paper, orientation and margins; an invalid layout for a device without pages.
    virtual QPageLayout pageLayout() const { return {}; }
    // Device units per inch.
    virtual int resolutionX() const = 0;
    virtual int resolutionY() const = 0;

    // Face, size in points and weight; measuring and drawing use it from then on.
    virtual void setFont(const QFont &font) = 0;
    virtual QFont font() const = 0;
    virtual int textWidth(const QString &text) const = 0;
    virtual int textHeight(const QString &text) const = 0;

    // The text's top-left corner at (x, y); the background is left untouched.
    virtual void drawText(int x, int y, const QString &text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void drawDottedLine(int x1, int y1, int x2, int y2) = 0;
    virtual void fillWhite(const QRect &rect) = 0;
    // The picture in `file` stretched into `rect`; false (and nothing drawn) when the file
    // cannot be loaded.
    virtual bool drawImage(const QString &file, const QRect &rect) = 0;
};

// The system's current printer, as the page engine sees it when it measures a page.
class PrinterSource
{
public:
    virtual ~PrinterSource() = default;

    // Whether a current printer exists.
    virtual bool available() const = 0;
    // A device for the current printer with the settings in force, ready to measure and to
    // print one job; nullptr when it cannot be had.
    virtual std::unique_ptr<PrintDevice> open() = 0;
};

} // namespace reports
