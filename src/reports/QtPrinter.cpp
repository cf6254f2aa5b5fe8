/*
 * Presents the system's current printer as a PrinterSource. printerName picks the queue: first the
 * name set by setPrinterName or by an accepted setup, then the system default, then the first
 * installed queue. open builds a high-resolution QPrinter set up by applyTo and wraps it in a
 * device that owns it. setup runs the system print dialog on a printer prepared the same way; on
 * accept, takeFrom keeps its name, page layout, colour mode and duplex for later calls to open.
 */
#include "QtPrinter.h"

#include "PainterDevice.h"

#include <QPrintDialog>
#include <QPrinterInfo>

namespace reports {

namespace {

// A QPrinter owned by the device drawn on it.
class QPrinterDevice final : public PainterDevice
{
public:
    // The base is built first, so it receives the raw pointer while the argument still owns the
    // printer; only then does m_printer take ownership.
    explicit QPrinterDevice(std::unique_ptr<QPrinter> printer)
        : PainterDevice(printer.get(), printer.get()), m_printer(std::move(printer))
    {
    }
    // The job is ended in the destructor body, while m_printer is still alive; members are
    // destroyed only after the body runs.
    ~QPrinterDevice() override { endJob(); }
    void setJobName(const QString &name) override { m_printer->setDocName(name); }

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace

QtPrinterSource::QtPrinterSource() = default;

QString QtPrinterSource::printerName() const
{
    if (!m_name.isEmpty())
        return m_name;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return info.printerName();
    // A system with queues but none marked default prints on the first.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return names.isEmpty() ? QString() : names.first();
}

bool QtPrinterSource::available() const
{
    const QString name = printerName();
    // A name kept from an earlier choice must still match an installed queue, so a removed printer
    // makes the source unavailable.
    return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

void QtPrinterSource::setPrinterName(const QString &name)
{
    m_name = name;
    // Clearing m_chosen makes applyTo set only the name, so the new printer keeps its own
    // defaults.
    m_chosen = false;
}

void QtPrinterSource::applyTo(QPrinter &printer) const
{
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(printerName());
    // Before any accepted setup, the QPrinter keeps Qt's defaults for the named printer.
    if (m_chosen) {
        printer.setPageLayout(m_layout);
        printer.setColorMode(m_colorMode);
        printer.setDuplex(m_duplex);
    }
}

void QtPrinterSource::takeFrom(const QPrinter &printer)
{
    m_name = printer.printerName();
    m_layout = printer.pageLayout();
    m_colorMode = printer.colorMode();
    m_duplex = printer.duplex();
    m_chosen = true;
}

std::unique_ptr<PrintDevice> QtPrinterSource::open()
{
    if (!available())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    applyTo(*printer);
    // Null is returned both when no queue exists and when Qt rejects the configured printer.
    if (!printer->isValid())
        return nullptr;
    printer->setDocName(QStringLiteral("Quillory report"));
    return std::make_unique<QPrinterDevice>(std::move(printer));
}

bool QtPrinterSource::setup(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer is prepared as open would prepare it, so the dialog starts on the current
    // printer and on any settings chosen earlier.
    applyTo(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printerSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Choosing the printer and its settings only; the pages come from each report.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // Cancelling leaves the stored name and settings untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    takeFrom(printer);
    return true;
}

} // namespace reports
