#pragma once

#include "reports/PainterDevice.h"

#include <QImage>
#include <QStringList>

// Paper as PNG pictures: each page of a print job is drawn on a white picture of the whole
// sheet (the printable area at its place on it) and saved as PREFIX-N.png when the page ends.
// The drawing is the PDF's: the same device code over a picture instead of a file.
struct PagePicture
{
    QImage image;
};

class ImagePages final : private PagePicture, public reports::PainterDevice
{
public:
    ImagePages(const QPageLayout &layout, int dpi, QString prefix);

    bool beginJob() override;
    bool newPage() override;
    bool endJob() override;
    int pageWidth() const override { return m_paint.width(); }
    int pageHeight() const override { return m_paint.height(); }
    QSize paperSize() const override { return image.size(); }
    QPoint printableOffset() const override { return m_paint.topLeft(); }
    QPageLayout pageLayout() const override { return m_layout; }

    // The files written, in page order; empty when one could not be saved.
    const QStringList &files() const { return m_files; }
    bool failed() const { return m_failed; }

private:
    bool startPage();
    void savePage();

    QPageLayout m_layout;
    QRect m_paint;
    QString m_prefix;
    QStringList m_files;
    bool m_failed = false;
};
