#include "product_model.h"

#include "sysinfo_record.h"

QString productModelName(quint32 productType)
{
    switch (productType) {
    case ProductFourChannel: return QStringLiteral("four-channel");
    case ProductTwoChannel: return QStringLiteral("two-channel");
    default: return QStringLiteral("unknown");
    }
}
