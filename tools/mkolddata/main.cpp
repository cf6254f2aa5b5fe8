// mkolddata SET DIR [--customers N] [--invoices N] [--items-per-invoice N] [--products N]:
// writes an earlier file set (SET: v1, v2 or corvale) into DIR, for trying and testing the
// upgrade. Refuses a directory that holds one of the set's tables already.

#include "OldData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    auto usage = [] {
        std::fprintf(stderr, "usage: mkolddata v1|v2|corvale DIR [--customers N] [--invoices N] "
                             "[--items-per-invoice N] [--products N]\n");
        return 2;
    };
    if (argc < 3 || argc % 2 == 0) return usage();
    olddata::OldSet set;
    if (!std::strcmp(argv[1], "v1"))
        set = olddata::OldSet::Version1;
    else if (!std::strcmp(argv[1], "v2"))
        set = olddata::OldSet::Version2;
    else if (!std::strcmp(argv[1], "corvale"))
        set = olddata::OldSet::Corvale;
    else
        return usage();
    olddata::OldDataSize size;
    for (int i = 3; i + 1 < argc; i += 2) {
        char *end = nullptr;
        const long v = std::strtol(argv[i + 1], &end, 10);
        if (*end || v < 1 || v > 10000000) return usage();
        if (!std::strcmp(argv[i], "--customers"))
            size.customers = int(v);
        else if (!std::strcmp(argv[i], "--invoices"))
            size.invoices = int(v);
        else if (!std::strcmp(argv[i], "--items-per-invoice"))
            size.itemsPerInvoice = int(v);
        else if (!std::strcmp(argv[i], "--products"))
            size.products = int(v);
        else
            return usage();
    }
    std::string error;
    if (!olddata::writeOldSet(set, argv[2], size, &error)) {
        std::fprintf(stderr, "mkolddata: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkolddata: %s set written to %s\n", argv[1], argv[2]);
    return 0;
}
