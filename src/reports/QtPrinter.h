#pragma once

#include "PrintDevice.h"

#include <QPageLayout>
#include <QPrinter>
#include <QString>

class QWidget;

namespace reports {

// The system's current printer through Qt: the CUPS default until "Printer Setup" chooses
// another printer or other settings, which then stay in force until the program ends.
class QtPrinterSource final : public PrinterSource
{
public:
    QtPrinterSource();

    bool available() const override;
    // A QPrinter for the current printer with the current settings, wrapped as a device.
    std::unique_ptr<PrintDevice> open() override;

    // The current printer's name; empty when none is installed.
    QString printerName() const;
    // Makes `name` the current printer with its own default settings.
    void setPrinterName(const QString &name);

    // The system's printer dialog over the current printer; what the user accepts becomes the
    // current printer and its settings. False when cancelled.
    bool setup(QWidget *parent);

private:
    void applyTo(QPrinter &printer) const;
    void takeFrom(const QPrinter &printer);

    QString m_name;          // empty: the system's default printer
    bool m_chosen = false;   // settings below were chosen in the dialog
    QPageLayout m_layout;
    QPrinter::ColorMode m_colorMode = QPrinter::GrayScale;
    QPrinter::DuplexMode m_duplex = QPrinter::DuplexNone;
};

} // namespace reports
