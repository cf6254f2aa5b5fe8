#pragma once

// Parts of verifyTable (Verify.h): the memo file and the group file.

#include "Verify.h"

namespace xbase {

class Table;

void verifyMemos(Table &table, VerifyResult &result, size_t maxListed);
void verifyGroupFile(Table &table, VerifyResult &result, size_t maxListed);

} // namespace xbase
