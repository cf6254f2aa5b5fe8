#pragma once

#include <QString>

namespace data {
class DataStore;
}

// Photographs the card dialog ("Credit Card Processing") as it opens on a demo invoice with a
// customer, a test card typed in, into OUT/card-dialog.png. Nothing is submitted.
void photographCardDialog(data::DataStore &store, const QString &out);
