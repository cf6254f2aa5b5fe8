/*
 * Lets report code reach the prompts through the run, without the data store.
 */
#include "ReportRun.h"

#include "data/DataStore.h"

namespace reports {

core::Prompts &ReportRun::prompts() const
{
    return store.prompts();
}

} // namespace reports
