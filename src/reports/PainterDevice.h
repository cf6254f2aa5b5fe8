#pragma once

#include "PrintDevice.h"

#include <QPainter>

#include <memory>

class QPaintDevice;
class QPagedPaintDevice;
class QPdfWriter;

namespace reports {

// The device interface over Qt drawing: a QPainter on a paint device. Every size is measured on
// the device itself (its own resolution and font metrics), never assumed.
//
// Two uses: on a paged device (a QPrinter, a QPdfWriter) beginJob() starts a painter that
// newPage() and endJob() drive; on a window, the window's paint event hands its painter in with
// setPainter() and the job calls are not used.
class PainterDevice : public PrintDevice
{
public:
    // `paged` may be null for a window; `device` is not owned and outlives this object.
    PainterDevice(QPaintDevice *device, QPagedPaintDevice *paged);
    ~PainterDevice() override;

    // Draw through a painter someone else began (the window's); null to stop.
    void setPainter(QPainter *painter);

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    int pageWidth() const override;
    int pageHeight() const override;
    QSize paperSize() const override;
    QPoint printableOffset() const override;
    QPageLayout pageLayout() const override;
    int resolutionX() const override;
    int resolutionY() const override;
    void setFont(const QFont &font) override;
    QFont font() const override { return m_font; }
    int textWidth(const QString &text) const override;
    int textHeight(const QString &text) const override;
    void drawText(int x, int y, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawDottedLine(int x1, int y1, int x2, int y2) override;
    void fillWhite(const QRect &rect) override;
    bool drawImage(const QString &file, const QRect &rect) override;

protected:
    // The painter of the running job or window; null between them.
    QPainter *painter() const { return m_painter; }

private:
    QPaintDevice *m_device;
    QPagedPaintDevice *m_paged;
    QPainter m_own;
    QPainter *m_painter = nullptr;
    QFont m_font;
};

// A4 portrait with margins of a quarter inch: the pages of a PDF when there is no printer.
QPageLayout DefaultPaperLayout();

// A PDF file drawn through the same device: the page and resolution of `writer` are those of
// the file.
class PdfDevice final : public PainterDevice
{
public:
    // `resolution` units per inch on the pages of `layout` (the current printer's, so that the
    // file shows the printed pages); A4 portrait with margins of a quarter inch when it is
    // invalid.
    explicit PdfDevice(const QString &fileName, const QPageLayout &layout = {},
                       int resolution = 300);
    ~PdfDevice() override;
    QPdfWriter &writer() { return *m_writer; }

private:
    PdfDevice(std::unique_ptr<QPdfWriter> writer, const QPageLayout &layout, int resolution);
    std::unique_ptr<QPdfWriter> m_writer;
};

} // namespace reports
