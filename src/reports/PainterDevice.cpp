/*
 * Draws the PrintDevice interface through a QPainter on a Qt paint device, and adds a PDF-file
 * device built on it. A job either runs the object's own painter, begun by beginJob() and ended by
 * endJob(), or draws through a painter handed in with setPainter(). m_painter points to whichever
 * painter is current, and every drawing call does nothing while it is null. The font lives in
 * m_font and is set again on any painter that is attached, so measuring and drawing use the same
 * font. PdfDevice owns its QPdfWriter and passes it in as both the paint device and the paged
 * device.
 */
#include "PainterDevice.h"

#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace reports {

PainterDevice::PainterDevice(QPaintDevice *device, QPagedPaintDevice *paged)
    : m_device(device), m_paged(paged)
{
}

PainterDevice::~PainterDevice()
{
    // Ends only the painter this object began; a painter given through setPainter() is left to its
    // owner.
    if (m_own.isActive())
        m_own.end();
}

void PainterDevice::setPainter(QPainter *painter)
{
    m_painter = painter;
    if (m_painter)
        m_painter->setFont(m_font);
}

bool PainterDevice::beginJob()
{
    // When begin() fails, m_painter keeps its old value and the job reports false.
    if (!m_own.begin(m_device))
        return false;
    m_painter = &m_own;
    m_painter->setFont(m_font);
    // Transparent mode stops text from painting a background box, so drawText leaves the
    // background untouched.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    return true;
}

// A window has no paged device, so it reports false here.
bool PainterDevice::newPage() { return m_paged && m_paged->newPage(); }

bool PainterDevice::endJob()
{
    // Only a running job begun by beginJob() can end here; a window's painter or a job already
    // ended gives false.
    if (m_painter != &m_own || !m_own.isActive())
        return false;
    m_painter = nullptr;
    return m_own.end();
}

int PainterDevice::pageWidth() const { return m_device->width(); }
int PainterDevice::pageHeight() const { return m_device->height(); }

QSize PainterDevice::paperSize() const
{
    if (!m_paged)
        return {m_device->width(), m_device->height()};
    // The whole sheet in device pixels; A4 at 300 dpi gives about 2480 x 3508.
    return m_paged->pageLayout().fullRectPixels(m_device->logicalDpiX()).size();
}

QPoint PainterDevice::printableOffset() const
{
    if (!m_paged)
        return {};
    // With margins of 6.35 mm at 300 dpi this is (75, 75), because 6.35 / 25.4 x 300 = 75.
    return m_paged->pageLayout().paintRectPixels(m_device->logicalDpiX()).topLeft();
}

QPageLayout PainterDevice::pageLayout() const
{
    return m_paged ? m_paged->pageLayout() : QPageLayout();
}

int PainterDevice::resolutionX() const { return m_device->logicalDpiX(); }
int PainterDevice::resolutionY() const { return m_device->logicalDpiY(); }

void PainterDevice::setFont(const QFont &font)
{
    m_font = font;
    if (m_painter)
        m_painter->setFont(m_font);
}

int PainterDevice::textWidth(const QString &text) const
{
    // Metrics taken on the device itself, so widths are in its units at its resolution.
    return QFontMetrics(m_font, m_device).horizontalAdvance(text);
}

int PainterDevice::textHeight(const QString &) const
{
    // The font's line height; the text does not change it.
    return QFontMetrics(m_font, m_device).height();
}

void PainterDevice::drawText(int x, int y, const QString &text)
{
    if (!m_painter)
        return;
    // QPainter places text by its baseline, so adding the ascent turns the interface's top y into
    // that baseline.
    m_painter->drawText(QPoint(x, y + QFontMetrics(m_font, m_device).ascent()), text);
}

void PainterDevice::drawLine(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    // A pen width of 0 draws a one-unit line at any resolution.
    m_painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    m_painter->drawLine(x1, y1, x2, y2);
}

void PainterDevice::drawDottedLine(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(Qt::black, 0, Qt::DotLine));
    m_painter->drawLine(x1, y1, x2, y2);
    // Restores the solid pen so that later lines are not dotted.
    m_painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
}

void PainterDevice::fillWhite(const QRect &rect)
{
    if (m_painter)
        m_painter->fillRect(rect, Qt::white);
}

bool PainterDevice::drawImage(const QString &file, const QRect &rect)
{
    const QImage image(file);
    if (image.isNull() || !m_painter)
        return false;
    m_painter->drawImage(rect, image);
    return true;
}

QPageLayout DefaultPaperLayout()
{
    // 6.35 mm is a quarter inch on every side.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
}

// Goes through the private constructor so that the writer exists before the base class takes its
// pointer.
PdfDevice::PdfDevice(const QString &fileName, const QPageLayout &layout, int resolution)
    : PdfDevice(std::make_unique<QPdfWriter>(fileName), layout, resolution)
{
}

PdfDevice::PdfDevice(std::unique_ptr<QPdfWriter> writer, const QPageLayout &layout,
                     int resolution)
    : PainterDevice(writer.get(), writer.get()), m_writer(std::move(writer))
{
    // A resolution of zero or less falls back to 300.
    m_writer->setResolution(resolution > 0 ? resolution : 300);
    m_writer->setPageLayout(layout.isValid() ? layout : DefaultPaperLayout());
    m_writer->setCreator(QStringLiteral("Quillory"));
}

PdfDevice::~PdfDevice()
{
    // The painter must let go of the writer before the writer goes.
    endJob();
}

} // namespace reports
