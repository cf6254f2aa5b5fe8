#pragma once

namespace reports {

struct ReportRun;

// The inventory and purchasing reports. Each reads the tables, builds its script through the
// page engine and shows it in the viewer; none changes any data. The stock figures come from
// the one valuation of StockValuation.h, by the costing method of the settings (`fifo`).

// Every product with its price and reorder level.
void ProductListingReport(ReportRun &run);
// Every inventory item today: on hand, on order, reorder level and whether to reorder.
void StockOnHandReport(ReportRun &run);
// Every inventory item at a date chosen in the date-span dialog: quantity and cost, with the
// total.
void InventoryAsOfReport(ReportRun &run);
// For a period: beginning inventory, purchases, ending inventory and the cost of goods sold.
void CostOfGoodsSoldReport(ReportRun &run);
// The purchases of a period by product, with the total cost.
void PurchasingReport(ReportRun &run);

} // namespace reports
