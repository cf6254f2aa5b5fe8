#include "ReportScript.h"

#include <algorithm>

namespace reports {

void ReportScript::reset(int cellsPerRow)
{
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_cellsPerRow = std::max(2, cellsPerRow);
}

int ReportScript::appendRow()
{
    m_cells.resize(m_cells.size() + size_t(m_cellsPerRow));
    return lastRow();
}

} // namespace reports
