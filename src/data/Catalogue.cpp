/*
 * Holds the program's fixed description of its twelve tables, plus the lists that drive checking,
 * rebuilding and packing them. Each list is a function-local static built on the first call and
 * returned by reference, so callers can keep references for the program's life. tableDef and
 * DataStore::open index the catalogue by TableId's numeric value, so the entries must stay in enum
 * order. fieldIndex and StoredTextLength search a table's fields by name without regard to case.
 * DataStore's Load and Store routines walk those fields in exactly the listed order.
 */
#include "Catalogue.h"

#include "FieldValues.h"

#include <algorithm>
#include <strings.h>

namespace data {

// Widths: character fields are as wide as the longest text their editors accept (a box
// without its own limit gets the width here as its limit); numbers used in keys hold six
// digits (two for groups); money and quantities have two decimals and room for a sign and
// the whole positions their money boxes accept; label measures have three decimals.
const std::vector<TableDef> &catalogue()
{
    // Each entry gives the TableId, the file name without extension, the fields, the tags in
    // creation order, the tag open selects and the name shown when that tag cannot be selected.
    // QLR3A and ImportF have no tags and null tag names, so open always treats them as plain
    // tables. Moving a field here shifts every handle the matching Load and Store routines read,
    // so both must change with it.
    static const std::vector<TableDef> tables = {
        {TableId::QLR3A,
         "QLR3A",
         {{"FontName", 'C', 40, 0},  {"FontSize", 'N', 3, 0},    {"LabID", 'C', 40, 0},
          {"Company", 'C', 35, 0},   {"Addr1", 'C', 35, 0},      {"Addr2", 'C', 35, 0},
          {"Addr3", 'C', 35, 0},     {"Addr4", 'C', 25, 0},      {"CloLine", 'C', 25, 0},
          {"SigLine", 'C', 35, 0},   {"LogoFile", 'C', 59, 0},   {"LogoHeight", 'N', 6, 2},
          {"LogoWidth", 'N', 6, 2},  {"ShipLine", 'C', 20, 0},   {"TaxLine", 'C', 20, 0},
          {"ShipTax", 'N', 1, 0},    {"TaxRound", 'N', 1, 0},    {"LHJustify", 'N', 1, 0},
          {"TaxRate1", 'N', 6, 2},   {"TaxRate2", 'N', 6, 2},    {"TopMargin", 'N', 6, 2},
          {"ByCust", 'L', 1, 0},     {"fifo", 'L', 1, 0},        {"MailHost", 'C', 69, 0},
          {"MailID", 'C', 128, 0},   {"MailAddr", 'C', 69, 0},   {"MailName", 'C', 69, 0},
          {"MailReply", 'C', 69, 0}, {"MailPass", 'C', 69, 0},   {"MailAuth", 'L', 1, 0},
          {"InvTitle", 'C', 40, 0},  {"EstTitle", 'C', 20, 0},   {"Charge", 'L', 1, 0},
          {"ChargeDir", 'C', 220, 0}},
         {},
         nullptr,
         nullptr},
        {TableId::CUST6,
         "CUST6",
         {{"cuno", 'N', 6, 0},   {"title", 'C', 3, 0},  {"first", 'C', 13, 0},
          {"last", 'C', 34, 0},  {"addr1", 'C', 34, 0}, {"addr2", 'C', 34, 0},
          {"addr3", 'C', 34, 0}, {"addr4", 'C', 19, 0}, {"zip", 'C', 10, 0},
          {"comments", 'M', 10, 0}, {"ngroup", 'N', 2, 0}, {"note", 'C', 34, 0},
          {"phone", 'C', 20, 0}, {"fax", 'C', 20, 0},   {"email", 'C', 60, 0}},
         {{"CName", "Upper(Last + First)"},
          {"CCNO", "Str(CuNo, 6)"},
          {"CZip", "Zip"},
          {"cComp", "Addr1"}},
         "cname",
         "AccTag.Ntx"},
        {TableId::GROUPS,
         "GROUPS",
         {{"nGroup", 'N', 2, 0}, {"cGroup", 'C', 20, 0}},
         {{"NGroup", "Str(nGroup, 2)"}, {"CGroup", "Upper(cGroup)"}},
         "nGroup",
         "AccTag.Ntx"},
        {TableId::ImportF,
         "ImportF",
         {{"FmtName", 'C', 30, 0}, {"FmtType", 'N', 2, 0}, {"Fld1", 'N', 2, 0},
          {"Fld2", 'N', 2, 0},     {"Fld3", 'N', 2, 0},    {"Fld4", 'N', 2, 0},
          {"Fld5", 'N', 2, 0},     {"Fld6", 'N', 2, 0},    {"Fld7", 'N', 2, 0},
          {"Fld8", 'N', 2, 0},     {"Fld9", 'N', 2, 0},    {"Fld10", 'N', 2, 0},
          {"Fld11", 'N', 2, 0},    {"Fld12", 'N', 2, 0},   {"Fld13", 'N', 2, 0},
          {"Fld14", 'N', 2, 0},    {"DELIM", 'N', 3, 0},   {"nFields", 'N', 2, 0}},
         {},
         nullptr,
         nullptr},
        {TableId::INV7,
         "INV7",
         {{"IvNo", 'N', 6, 0},       {"CuNo", 'N', 6, 0},    {"Dept", 'C', 20, 0},
          {"IDate", 'D', 8, 0},      {"IMemo", 'C', 30, 0},  {"Discount", 'N', 6, 2},
          {"Ship", 'N', 12, 2},      {"Tax", 'N', 12, 2},    {"Due", 'N', 12, 2},
          {"REM", 'M', 10, 0},       {"ShipTo", 'N', 6, 0}},
         {{"Inv", "Str(IvNo,6,0)"}, {"InvC", "Str(CuNo,6,0)"}, {"InvD", "DTOS(IDate)"}},
         "Inv",
         "Inv.Ntx"},
        {TableId::ITM5,
         "ITM5",
         {{"IvNo", 'N', 6, 0},   {"PrID", 'C', 10, 0},  {"Qty", 'N', 10, 2},
          {"UPR", 'N', 9, 2},    {"LTax1", 'L', 1, 0},  {"LTax2", 'L', 1, 0},
          {"PDesc", 'C', 27, 0}, {"IComm", 'C', 27, 0}, {"lBuild", 'L', 1, 0},
          {"BackOrder", 'N', 10, 2}},
         {{"Itm", "Str(IvNo,6,0)"}, {"ItmP", "PrID + Str(IvNo,6,0)"}},
         "Itm",
         "Itm.Ntx"},
        {TableId::PMT,
         "PMT",
         {{"IvNo", 'N', 6, 0}, {"PDate", 'D', 8, 0}, {"PAmt", 'N', 11, 2}},
         {{"Pmt", "Str(IvNo,6,0)"}, {"PmtD", "DTOS(PDate)"}},
         "Pmt",
         "Pmt.Ntx"},
        {TableId::Prod5,
         "Prod5",
         {{"PrID", 'C', 10, 0},     {"RCode", 'C', 10, 0},  {"PDesc", 'C', 27, 0},
          {"UPrice", 'N', 9, 2},    {"LTax1", 'L', 1, 0},   {"LTax2", 'L', 1, 0},
          {"lInven", 'L', 1, 0},    {"IComm", 'C', 27, 0},  {"PMemo", 'M', 10, 0},
          {"REORDER", 'N', 10, 2},  {"ONHAND", 'N', 12, 2}, {"lBuild", 'L', 1, 0}},
         {{"Prod", "Upper(PrID)"}},
         "Prod",
         "Prod.Ntx"},
        {TableId::Pur5,
         "Pur5",
         {{"PURProd", 'C', 10, 0}, {"PURDate", 'D', 8, 0}, {"PURQty", 'N', 11, 2},
          {"PURCost", 'N', 13, 2}, {"PURNo", 'N', 6, 0}},
         {{"Pur", "Upper(PurProd)+ DTOS(PURDATE)"}},
         "Pur",
         "Pur.Ntx"},
        {TableId::LABELS,
         "LABELS",
         {{"Name", 'C', 40, 0},    {"TopM", 'N', 8, 3},   {"LeftM", 'N', 8, 3},
          {"BottomM", 'N', 8, 3},  {"RightM", 'N', 8, 3}, {"Width", 'N', 8, 3},
          {"Height", 'N', 8, 3},   {"HGap", 'N', 8, 3},   {"VGap", 'N', 8, 3},
          {"NAcross", 'N', 1, 0},  {"Continuous", 'L', 1, 0}},
         {{"Labels", "Name"}},
         "Labels",
         "Labels.Ntx"},
        {TableId::Est,
         "Est",
         {{"EstNo", 'N', 6, 0},   {"CuNo", 'N', 6, 0}, {"Dept", 'C', 20, 0},
          {"EstDate", 'D', 8, 0}, {"Discount", 'N', 6, 2}, {"Ship", 'N', 12, 2},
          {"Tax", 'N', 12, 2},    {"REM", 'M', 10, 0}},
         {{"Est", "Str(EstNo,6,0)"}, {"EstC", "Str(CuNo,6,0)"}},
         "Est",
         "Est.Ntx"},
        {TableId::EstItm,
         "EstItm",
         {{"EstNo", 'N', 6, 0},  {"PrID", 'C', 10, 0}, {"PDesc", 'C', 27, 0},
          {"IComm", 'C', 27, 0}, {"Qty", 'N', 10, 2},  {"UPR", 'N', 9, 2},
          {"LTax1", 'L', 1, 0},  {"LTax2", 'L', 1, 0}},
         {{"EstItm", "Str(EstNo,6,0)"}},
         "EstItm",
         "EstItm.Ntx"},
    };
    return tables;
}

// Plain positional lookup with no range check. TableId::INV7 has value 4, so it returns the fifth
// entry, named INV7; this works only because the vector lists tables in the enum's order.
const TableDef &tableDef(TableId id) { return catalogue()[size_t(id)]; }

// Scans for any field of type M. CUST6 (comments), INV7 and Est (REM) and Prod5 (PMemo) answer
// true; the other eight tables answer false.
bool TableDef::hasMemo() const
{
    for (const FieldDef &f : fields)
        if (f.type == 'M') return true;
    return false;
}

// Linear scan with strcasecmp that returns the first match. On INV7, "ivno" gives 0 and "REM"
// gives 9, and a name not listed gives -1.
int TableDef::fieldIndex(const char *fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (strcasecmp(fields[i].name, fieldName) == 0) return int(i);
    return -1;
}

int StoredTextLength(TableId id, const char *field)
{
    const TableDef &def = tableDef(id);
    const int i = def.fieldIndex(field);
    // An unknown field name gives 0, as does any type other than C (numbers, dates, logicals,
    // memos).
    if (i < 0 || def.fields[size_t(i)].type != 'C') return 0;
    // The cuts the settings store applies instead of the ordinary one (kTextCut).
    struct Cut { const char *name; int length; };
    // These lengths equal the widths of the same QLR3A fields and the lengths StoreQLR3A passes to
    // RecordWriter::text, so the three must be kept in step.
    static const Cut settingsCuts[] = {{"MailHost", 69}, {"MailID", 128}, {"MailAddr", 69},
                                       {"MailName", 69}, {"MailReply", 69}, {"MailPass", 69},
                                       {"ChargeDir", 220}};
    int cut = kTextCut;
    // Only settings fields get the longer cut; a field of another table keeps kTextCut even if its
    // name matches one here. For QLR3A's MailID the result is min(128, 128) = 128; for QLR3A's
    // Company it is min(35, kTextCut).
    if (id == TableId::QLR3A)
        for (const Cut &c : settingsCuts)
            if (strcasecmp(c.name, field) == 0) cut = c.length;
    return std::min(def.fields[size_t(i)].length, cut);
}

const std::vector<RebuildStep> &rebuildSteps()
{
    // Ten of the twelve tables, the ones with tags, each listing its index files and one more
    // file. The index files of a step match that table's catalogue tags one for one, so adding a
    // tag means adding its file here. The progress values rise to exactly 100 at the last step.
    static const std::vector<RebuildStep> steps = {
        {TableId::CUST6, {"cName.ntx", "ccno.ntx", "czip.ntx", "ccomp.ntx", "CUST6.cgp"}, 25},
        {TableId::GROUPS, {"nGroup.ntx", "cGroup.ntx", "GROUPS.cgp"}, 30},
        {TableId::Prod5, {"Prod.ntx", "Prod5.cgp"}, 35},
        {TableId::Pur5, {"Pur.ntx", "Pur5.cgp"}, 40},
        {TableId::INV7, {"inv.ntx", "invc.ntx", "invd.ntx", "INV7.cgp"}, 60},
        {TableId::ITM5, {"itm.ntx", "itmP.ntx", "ITM5.cgp"}, 80},
        {TableId::Est, {"est.ntx", "estc.ntx", "Est.cgp"}, 85},
        {TableId::EstItm, {"estitm.ntx", "EstItm.cgp"}, 90},
        {TableId::PMT, {"Pmt.ntx", "PmtD.ntx", "PMT.cgp"}, 99},
        {TableId::LABELS, {"Labels.ntx", "LABELS.cgp"}, 100},
    };
    return steps;
}

const std::vector<PackStep> &packSteps()
{
    // Eight tables. Memo compaction is requested for CUST6, INV7 and Prod5, each a table with a
    // memo field in the catalogue. progressBefore rises from 10 to 100, so the last step reports
    // 100 before it runs.
    static const std::vector<PackStep> steps = {
        {TableId::CUST6, true, 10}, {TableId::GROUPS, false, 30}, {TableId::INV7, true, 35},
        {TableId::ITM5, false, 50}, {TableId::LABELS, false, 70}, {TableId::PMT, false, 75},
        {TableId::Pur5, false, 85}, {TableId::Prod5, true, 100},
    };
    return steps;
}

const std::vector<const char *> &tableFilesChecked()
{
    // One .dbf name for each TableId, in check order rather than enum order. CheckTableFiles looks
    // each one up without regard to case and stops at the first one missing.
    static const std::vector<const char *> files = {
        "QLR3A.dbf", "CUST6.dbf", "GROUPS.dbf", "INV7.dbf", "ITM5.dbf", "LABELS.dbf",
        "PMT.dbf",   "Prod5.dbf", "Pur5.dbf",   "ImportF.dbf", "Est.dbf", "EstItm.dbf"};
    return files;
}

} // namespace data
