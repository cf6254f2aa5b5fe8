#pragma once
// The report questions as a benchmark answers them: from its fields, without a window.

#include "data/DataStore.h"
#include "reports/ReportRun.h"
#include "reports/ReportState.h"

#include <functional>
#include <optional>

namespace bench {

class ReportAnswers final : public reports::ReportUi
{
public:
    double start = 0, end = 0;        // the date span
    std::optional<double> singleDate; // the single date; none: that question is cancelled
    data::DataStore *firstProduct = nullptr;  // set: the product pick takes Prod5's first
    masters::GroupSelection groups;
    // Where mail goes; unset, every message fails.
    std::function<mail::MailSender::Outcome(const mail::MailMessage &)> send;

    bool chooseDateSpan(reports::ReportState &state) override
    {
        state.startDate = start;
        state.endDate = end;
        state.cancelled = false;
        return true;
    }
    bool chooseSingleDate(reports::ReportState &state, const QString &, const QString &) override
    {
        if (!singleDate) return false;
        state.startDate = *singleDate;
        state.cancelled = false;
        return true;
    }
    bool pickProduct() override
    {
        return firstProduct && d4top(firstProduct->data(data::TableId::Prod5)) == 0;
    }
    bool pick(masters::PickTable) override { return false; }
    mail::MailSender::Outcome sendMail(const mail::MailMessage &message) override
    {
        return send ? send(message) : mail::MailSender::Outcome::Failed;
    }
    void showViewer(reports::ReportState &) override {}
    masters::GroupSelection chooseGroups() override { return groups; }
};

} // namespace bench
