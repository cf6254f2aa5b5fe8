#include "ReportWindows.h"

#include "DateSpanU.h"
#include "ReportU.h"

namespace reports {

ReportWindows::ReportWindows(TDateSpan &dateSpan, TReportF &viewer,
                             std::function<bool()> pickProduct)
    : m_dateSpan(dateSpan), m_viewer(viewer), m_pickProduct(std::move(pickProduct))
{
}

bool ReportWindows::chooseDateSpan(ReportState &)
{
    return m_dateSpan.runPeriod();
}

bool ReportWindows::chooseSingleDate(ReportState &, const QString &caption, const QString &title)
{
    return m_dateSpan.runSingleDate(caption, title);
}

bool ReportWindows::pickProduct()
{
    return m_pickProduct && m_pickProduct();
}

void ReportWindows::showViewer(ReportState &)
{
    m_viewer.exec();
}

} // namespace reports
