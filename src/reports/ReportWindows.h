#pragma once

#include "ReportRun.h"

#include <functional>

namespace reports {

class TDateSpan;
class TReportF;

// The real windows behind a report run: the date-span dialog and the viewer, created once by
// the program and reused, and the product pick list of the master records.
class ReportWindows final : public ReportUi
{
public:
    ReportWindows(TDateSpan &dateSpan, TReportF &viewer, std::function<bool()> pickProduct);

    bool chooseDateSpan(ReportState &state) override;
    bool chooseSingleDate(ReportState &state, const QString &caption,
                          const QString &title) override;
    bool pickProduct() override;
    void showViewer(ReportState &state) override;

private:
    TDateSpan &m_dateSpan;
    TReportF &m_viewer;
    std::function<bool()> m_pickProduct;
};

} // namespace reports
