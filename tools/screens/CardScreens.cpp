// The card dialog on an invoice of the demo data.

#include "CardScreens.h"

#include "data/DataStore.h"
#include "invoicing/ChargeitU.h"
#include "invoicing/InvoiceStore.h"
#include "masters/MoneyBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

void photographCardDialog(data::DataStore &store, const QString &out)
{
    // LoadInvoice and CardPrefillFor read beyond INV7, so all five tables are opened first; both
    // exit paths close them again.
    store.OpenCUST6();
    store.OpenINV7();
    store.OpenITM5();
    store.OpenPMT();
    store.OpenProd5();
    // The first invoice with a customer and an amount due.
    DATA4 *invoices = store.data(data::TableId::INV7);
    invoicing::CurrentInvoice invoice;
    invoicing::CardPrefill prefill;
    bool found = false;
    // Stops at the first match, or when d4skip can no longer move past the table's end.
    for (int rc = d4top(invoices); rc == 0 && !found; rc = d4skip(invoices, 1)) {
        if (!invoicing::LoadInvoice(store, invoice, d4recNo(invoices)) || !invoice.header.CuNo)
            continue;
        prefill = invoicing::CardPrefillFor(store, invoice);
        // The prefill's amount text is parsed with the store's locale; only a positive amount
        // counts.
        found = store.locale.parseNumber(prefill.amount.trimmed()) > 0;
    }
    if (!found) {
        std::fprintf(stderr, "screens: no invoice with a customer for the card dialog\n");
        store.closeAll();
        return;
    }
    TChargeit dialog(store);
    dialog.prefill(prefill);
    const QString path = out + QStringLiteral("/card-dialog.png");
    // Both timers fire inside run's event loop: after 700 ms the dialog has drawn and the card
    // fields are filled, 300 ms later the grab sees them, and reject ends run. Capturing dialog by
    // reference holds because run does not return before then.
    QTimer::singleShot(700, [&dialog, path] {
        // A card number that card networks keep for tests.
        dialog.cardNumberBox()->setText(QStringLiteral("4111111111111111"));
        dialog.expiryBox()->setText(QStringLiteral("0927"));
        dialog.securityCodeBox()->setText(QStringLiteral("123"));
        dialog.amountBox()->setFocus();
        QTimer::singleShot(300, [&dialog, path] {
            if (!dialog.grab().save(path))
                std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
            else
                std::printf("screens: %s\n", qPrintable(path));
            dialog.reject();
        });
    });
    dialog.run();
    store.closeAll();
}
