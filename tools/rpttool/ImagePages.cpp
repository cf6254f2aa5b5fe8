/*
 * Draws each print-job page on one reused white picture of the whole sheet, shifted to the
 * printable corner, and saves it as PREFIX-N.png: newPage and endJob save the finished page,
 * newPage then clears for the next, and endJob reports any failed save.
 */
#include "ImagePages.h"

#include <QPainter>

ImagePages::ImagePages(const QPageLayout &layout, int dpi, QString prefix)
    : PagePicture{QImage(layout.fullRectPixels(dpi).size(), QImage::Format_RGB32)},
      PainterDevice(&image, nullptr), m_layout(layout), m_paint(layout.paintRectPixels(dpi)),
      m_prefix(std::move(prefix))
{
    // Dots per metre from dots per inch: 100 dpi gives 100 / 0.0254, about 3937.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

bool ImagePages::startPage()
{
    image.fill(Qt::white);
    if (!PainterDevice::beginJob())
        return false;
    painter()->translate(m_paint.topLeft());
    return true;
}

void ImagePages::savePage()
{
    const QString file = QStringLiteral("%1-%2.png").arg(m_prefix).arg(m_files.size() + 1);
    if (!image.save(file))
        m_failed = true;
    m_files.append(file);
}

bool ImagePages::beginJob() { return startPage(); }

bool ImagePages::newPage()
{
    PainterDevice::endJob();
    savePage();
    return startPage();
}

bool ImagePages::endJob()
{
    if (!PainterDevice::endJob())
        return false;
    savePage();
    return !m_failed;
}
