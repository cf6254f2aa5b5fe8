#include "ReportCommands.h"

#include "data/DataStore.h"
#include "masters/Picker.h"
#include "masters/PickTable.h"
#include "reports/DateSpanU.h"
#include "reports/ReportU.h"
#include "reports/ReportWindows.h"

ReportCommands::ReportCommands(data::DataStore &store, reports::ReportState &state,
                               core::StatusSink &status, masters::Picker &picker,
                               QWidget *parent)
    : m_store(store), m_state(state), m_status(status),
      m_viewer(new reports::TReportF(state, store.prompts(), parent)),
      m_dateSpan(new reports::TDateSpan(state, store.prompts(), parent))
{
    // The product list starts on the first product, without "New".
    auto pickProduct = [&store, &picker] {
        DATA4 *products = store.data(data::TableId::Prod5);
        store.selection.product = d4top(products) == 0 ? int(d4recNo(products)) : 0;
        if (!picker.pickOrCreate(masters::PickTable::Products, false)) return false;
        // The list leaves the table where its rows were read: go to the chosen product.
        return d4go(products, store.selection.product) == 0;
    };
    m_windows = std::make_unique<reports::ReportWindows>(*m_dateSpan, *m_viewer, pickProduct);
}

ReportCommands::~ReportCommands() = default;

void ReportCommands::run(const std::function<void(reports::ReportRun &)> &generator)
{
    reports::ReportRun run{m_store, m_state, m_status, *m_windows};
    generator(run);
}
