#pragma once

#include <QString>

namespace reports {

struct ReportRun;

// The sales and income reports of the Reports, Sales menu. Each reads the tables, builds its
// script through the page engine and shows it in the viewer; none changes any data. All but
// the receivables cover a period chosen in the date-span dialog (today's month offered) and
// read only the invoices or payments of that period.

inline const QString kNoInvoicesInPeriod = QStringLiteral("No Invoices within selected dates.");
inline const QString kNoPaymentsInPeriod = QStringLiteral("No Payments within selected dates.");

// One row per invoice: items, discount, the two computed lines and the total, with totals.
void SalesSummaryReport(ReportRun &run);
// One row per product sold: quantity and discounted total, products in ID order, those no
// longer defined last as "Unknown Product".
void SalesByProductReport(ReportRun &run);
// The customers who bought one product (chosen first) in the period, with the price paid.
void ProductBuyersReport(ReportRun &run);
// The payments of the period by day, with daily totals.
void DailyIncomeReport(ReportRun &run);
// Every invoice with an amount due, with its age in days.
void ReceivablesReport(ReportRun &run);
// Net item sales, the sales subject to each computed line and what each line charged.
void TaxSummaryReport(ReportRun &run);
// Items, discounts, computed lines and totals per department.
void SalesByDepartmentReport(ReportRun &run);

} // namespace reports
