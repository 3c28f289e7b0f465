#pragma once

#include <QString>
#include <QtGlobal>

// "four-channel", "two-channel", or "unknown" for a product type the program does not know.
QString productModelName(quint32 productType);
