// documents_bench --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD [--mail-day YYYY-MM-DD]
//                 [--pdf FILE]: times the customer documents on a directory filled by gendata
// (see docs/benchmarks.md, "Customer documents and statements"). Reads only, but for the PDF.
//
// Steps, each printed as "<step> <count> seconds <wall> cpu <process CPU seconds>":
//   invoices    the printed invoice batch of the period (the count: its invoices), script built
//   viewer      the viewer opened on that script (offscreen) and drawn once
//   pdf         that script written as a PDF file (the count: its pages)
//   statements  statements with balance due for the period over every customer
//   email       the e-mailed invoice batch of one day to an SMTP server on loopback (the count:
//               the messages the server received)
// and at the end the peak resident memory of the process: peak-rss-mb <MB>.

#include "SmtpTestServer.h"
#include "BenchReportUi.h"
#include "BenchSupport.h"
#include "core/Dates.h"
#include "core/Prompts.h"
#include "core/Status.h"
#include "data/DataStore.h"
#include "mail/MailSender.h"
#include "reports/DocumentBatches.h"
#include "reports/PainterDevice.h"
#include "reports/PeriodReport.h"
#include "reports/RecordingDevice.h"
#include "reports/ReportState.h"
#include "reports/ReportU.h"
#include "reports/ScriptDrawing.h"

#include <QApplication>
#include <QDate>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

void timed(const char *step, const std::function<long()> &work)
{
    const double cpu0 = bench::cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const long count = work();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s %ld seconds %.3f cpu %.3f\n", step, count, wall, bench::cpuSeconds() - cpu0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string dir, pdf = "/tmp/documents_bench.pdf";
    const char *from = nullptr, *to = nullptr, *mailDay = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir") dir = argv[i + 1];
        else if (a == "--from") from = argv[i + 1];
        else if (a == "--to") to = argv[i + 1];
        else if (a == "--mail-day") mailDay = argv[i + 1];
        else if (a == "--pdf") pdf = argv[i + 1];
    }
    if (dir.empty() || !from || !to || bench::isoDay(from) == 0 || bench::isoDay(to) == 0) {
        std::fprintf(stderr, "usage: documents_bench --dir DIR --from YYYY-MM-DD --to YYYY-MM-DD "
                             "[--mail-day YYYY-MM-DD] [--pdf FILE]\n");
        return 2;
    }
    core::ScriptedPrompts prompts;
    data::DataStore store(QString::fromStdString(dir), prompts, [] { std::exit(1); });
    if (!bench::startWithSettings(store)) return 1;

    bench::NoStatus status;
    bench::ReportAnswers ui;
    ui.start = bench::isoDay(from);
    ui.end = bench::isoDay(to);
    reports::ReportState state;
    state.locale = store.locale;
    state.reportFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    // Pages measured on a printer of fixed size (60 lines of 10-point text), whatever printers
    // this machine has.
    reports::RecordingPrinter printer;
    printer.pageHeight = 1320;
    state.printer = &printer;
    reports::ReportRun run{store, state, status, ui};

    timed("invoices", [&] {
        reports::InvoiceBatch(run, reports::BatchChoice::ByDates, reports::InvoiceMode::Invoice,
                              reports::Delivery::Print);
        if (!store.OpenINV7()) return 0L;
        const long n = reports::CountPeriod(store, reports::PeriodSource::Invoices, ui.start,
                                            ui.end).count;
        store.closeAll();
        return n;
    });
    std::printf("script-rows %d\n", state.script.rowCount());
    timed("viewer", [&] {
        reports::TReportF viewer(state, prompts);
        viewer.setMaximizeOnShow(false);
        viewer.resize(1366, 768);
        viewer.show();
        QApplication::processEvents();
        viewer.repaint();
        return long(viewer.visibleRows());
    });
    timed("pdf", [&] {
        reports::PdfDevice device(QString::fromStdString(pdf));
        if (!reports::PrintScript(state, device)) return -1L;
        long pages = 1;
        for (int r = 0; r <= state.lastRow(); ++r)
            pages += state.script.cell(r, 0).startsWith(u'E');
        return pages;
    });
    timed("statements", [&] {
        reports::StatementBatch(run, reports::BatchChoice::ByDates, reports::Delivery::Print);
        long statements = 0;
        for (int r = 0; r <= state.lastRow(); ++r)
            statements += state.script.cell(r, 10) == QLatin1String("H2059");
        return statements;
    });
    if (mailDay) {
        testsupport::SmtpTestServer server;
        if (server.port() == 0) {
            std::fprintf(stderr, "documents_bench: the SMTP server did not start\n");
            return 1;
        }
        store.settings.MailHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        store.settings.MailAddr = QStringLiteral("office@example.com");
        mail::MailSender sender(store.settings, prompts);
        ui.send = [&sender](const mail::MailMessage &m) { return sender.send(m); };
        ui.start = ui.end = bench::isoDay(mailDay);
        timed("email", [&] {
            reports::InvoiceBatch(run, reports::BatchChoice::ByDates,
                                  reports::InvoiceMode::Invoice, reports::Delivery::EMail);
            return long(server.messages().size());
        });
        std::printf("email-summary %s\n", qPrintable(prompts.shown().value(prompts.shown().size() - 1)
                                                         .section(QStringLiteral("\r\n"), 0, 0)));
    }
    std::printf("peak-rss-mb %.1f\n", bench::peakMemoryMb());
    return 0;
}
