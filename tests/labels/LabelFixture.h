#pragma once

// Real tables holding customers, groups, invoices, estimates and label stocks; a label run
// whose windows answer from a script; a current printer whose recording outlives the run.

#include "data/DataFixture.h"
#include "masters/MasterRecords.h"

#include "core/Clock.h"
#include "core/Dates.h"
#include "labels/LabelGen.h"
#include "labels/LabelStocks.h"
#include "KeptPrinter.h"
#include "reports/ReportState.h"

#include <QDate>

#include <deque>
#include <memory>

namespace testsupport {

// The print dialog, date span, group chooser and pick lists, answered from a script; what was
// asked is kept in order.
class ScriptedLabelUi final : public labels::LabelUi
{
public:
    explicit ScriptedLabelUi(const std::unique_ptr<data::DataStore> &store) : m_store(store) {}

    // The print dialog: the stock of LABELS record `stock` (0 cancels), the starting position
    // and the PDF file, as TLabPrint returns them.
    long stock = 1;
    int column = 1, row = 1;
    QString pdfFile;
    // The period chosen (left as offered when 0), or a cancel.
    double start = 0, end = 0;
    bool cancelSpan = false;
    double offeredStart = 0, offeredEnd = 0;
    masters::GroupSelection groups;
    // The records the pick lists return, in order; 0 or none left cancels the list. The
    // selection value each list was opened on is kept in `offered`.
    std::deque<long> picks;
    QList<int> offered;
    QStringList asked;

    bool choosePrint(labels::PrintChoice &choice) override
    {
        asked << QStringLiteral("print");
        if (stock == 0)
            return false;
        if (!labels::LoadStock(*m_store, stock))
            return false;
        choice.stock = m_store->label;
        choice.column = labels::LimitColumn(QString::number(column), m_store->label.NAcross);
        choice.row = labels::LimitRow(QString::number(row));
        choice.pdfFile = pdfFile;
        return true;
    }
    bool chooseDateSpan(reports::ReportState &state) override
    {
        asked << QStringLiteral("span");
        offeredStart = state.startDate;
        offeredEnd = state.endDate;
        if (start != 0) {
            state.startDate = start;
            state.endDate = end;
        }
        state.cancelled = cancelSpan;
        return !cancelSpan;
    }
    masters::GroupSelection chooseGroups() override
    {
        asked << QStringLiteral("groups");
        return groups;
    }
    bool pick(masters::PickTable table) override
    {
        asked << QStringLiteral("pick");
        offered << masters::selectionOf(*m_store, table);
        if (picks.empty())
            return false;
        const long record = picks.front();
        picks.pop_front();
        if (record == 0)
            return false;
        d4go(m_store->data(masters::tableOf(table)), record);
        masters::selectionOf(*m_store, table) = int(record);
        return true;
    }

private:
    const std::unique_ptr<data::DataStore> &m_store;
};

// TopM, LeftM, BottomM, RightM, Width, Height, HGap, VGap.
using Measures = std::array<double, 8>;

inline long addStock(data::DataStore &s, const QString &name, const Measures &m, int across,
                     bool continuous = false)
{
    d4appendBlank(s.data(data::TableId::LABELS));
    s.label = {name, m, across, continuous};
    s.StoreLABELS();
    return d4recNo(s.data(data::TableId::LABELS));
}

// A customer whose label reads: the last name; the street, two blanks and the postal code.
inline long addPerson(data::DataStore &s, int cuno, const QString &last, int group,
                      const QString &zip, const QString &street = QStringLiteral("1 Elm St"))
{
    d4appendBlank(s.data(data::TableId::CUST6));
    s.customer = {};
    s.customer.cuno = cuno;
    s.customer.last = last;
    s.customer.addr1 = street;
    s.customer.ngroup = group;
    s.customer.zip = zip;
    s.StoreCUST6();
    return d4recNo(s.data(data::TableId::CUST6));
}

inline long addInvoice(data::DataStore &s, int number, int cuno, double date, double due,
                       int shipTo = -1)
{
    d4appendBlank(s.data(data::TableId::INV7));
    s.invoice = {};
    s.invoice.IvNo = number;
    s.invoice.CuNo = cuno;
    s.invoice.ShipTo = shipTo < 0 ? cuno : shipTo;
    s.invoice.IDate = date;
    s.invoice.Due = due;
    s.StoreINV7();
    return d4recNo(s.data(data::TableId::INV7));
}

inline long addEstimate(data::DataStore &s, int number, int cuno, double date)
{
    d4appendBlank(s.data(data::TableId::Est));
    s.estimate = {};
    s.estimate.EstNo = number;
    s.estimate.CuNo = cuno;
    s.estimate.EstDate = date;
    s.StoreEst();
    return d4recNo(s.data(data::TableId::Est));
}

inline double day(int y, int m, int d)
{
    return core::dayFromDate(QDate(y, m, d));
}

struct SampleRecords
{
    long abbot = 0, baker = 0, carter = 0, dodd = 0, ellis = 0;
};

// The supplied tables with the settings record loaded, the clock at 15 March 2024, and a run
// over a kept recording printer at 72 units per inch (a unit is a point).
class LabelFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_TRUE(store->OpenQLR3A());
        d4top(store->data(data::TableId::QLR3A));
        store->LoadQLR3A();
        store->settings.ByCust = true;
        store->closeAll();
        state.printer = &printer;
        state.reportFont = QFont(QStringLiteral("Sans"), 10);
    }
    void TearDown() override
    {
        // No run leaves a table open.
        for (int t = 0; t < data::kTableCount; ++t)
            EXPECT_FALSE(store->data(data::TableId(t))) << "table " << t << " left open";
        DataFixture::TearDown();
    }

    // One stock, "Sample stock"; five customers, by name Abbot, Baker, Carter, Dodd, Ellis
    // (numbers 1 to 5) and by postal code Baker, Abbot, Carter, Dodd, Ellis, in groups 1, 2, 1,
    // 3, 2; seven invoices, stored out of date order:
    //   number customer ship-to date      due
    //   1      1        1       1 March   10
    //   7      5        5       5 March   8
    //   2      2        2       10 March  0
    //   3      3        4       12 March  5
    //   4      1        1       14 March  -2
    //   5      9 (none) 9       14 March  7
    //   6      4        4       20 March  3
    SampleRecords addSampleRecords(const Measures &stock, int across)
    {
        SampleRecords r;
        EXPECT_TRUE(store->OpenLABELS() && store->OpenCUST6() && store->OpenINV7());
        addStock(*store, QStringLiteral("Sample stock"), stock, across);
        r.abbot = addPerson(*store, 1, QStringLiteral("Abbot"), 1, QStringLiteral("15000"));
        r.baker = addPerson(*store, 2, QStringLiteral("Baker"), 2, QStringLiteral("10000"));
        r.carter = addPerson(*store, 3, QStringLiteral("Carter"), 1, QStringLiteral("20000"));
        r.dodd = addPerson(*store, 4, QStringLiteral("Dodd"), 3, QStringLiteral("40000"));
        r.ellis = addPerson(*store, 5, QStringLiteral("Ellis"), 2, QStringLiteral("50000"));
        addInvoice(*store, 6, 4, day(2024, 3, 20), 3);
        addInvoice(*store, 1, 1, day(2024, 3, 1), 10);
        addInvoice(*store, 3, 3, day(2024, 3, 12), 5, 4);
        addInvoice(*store, 2, 2, day(2024, 3, 10), 0);
        addInvoice(*store, 4, 1, day(2024, 3, 14), -2);
        addInvoice(*store, 5, 9, day(2024, 3, 14), 7);
        addInvoice(*store, 7, 5, day(2024, 3, 5), 8);
        store->closeAll();
        return r;
    }

    void runKind(labels::LabelKind kind)
    {
        store->closeAll();
        labels::LabelRun run{*store, state, status, ui};
        labels::RunLabels(run, kind);
    }

    // The device's records as "begin", "page", "end" and "x,y:text" of every line drawn.
    QStringList drawn() const
    {
        QStringList out;
        for (const QString &r : printer.device.records()) {
            if (!r.startsWith(QLatin1String("text "))) {
                out << r;
                continue;
            }
            const QStringList parts = r.split(u' ');
            out << parts.value(1) + u',' + parts.value(2) + u':' + r.section(u'|', 1, 1);
        }
        return out;
    }
    // The first lines of the labels only: every text drawn at a label's top.
    QStringList firstLines(int labelHeight) const
    {
        QStringList out;
        for (const QString &r : printer.device.recordsOf(QStringLiteral("text"))) {
            const QStringList parts = r.split(u' ');
            if (parts.value(2).toInt() % labelHeight == 0)
                out << parts.value(1) + u',' + parts.value(2) + u':' + r.section(u'|', 1, 1);
        }
        return out;
    }

    core::ScopedClock clock{QDate(2024, 3, 15)};
    KeptRecordingPrinter printer;
    reports::ReportState state;
    core::RecordingStatus status;
    ScriptedLabelUi ui{store};
};

} // namespace testsupport
