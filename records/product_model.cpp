// SPDX-License-Identifier: Apache-2.0
#include "product_model.h"

#include <algorithm>
#include <iterator>

const ProductModel *findProductModel(quint32 productType)
{
    const auto it = std::find_if(std::begin(ProductModels), std::end(ProductModels),
                                 [productType](const ProductModel &m) { return m.type == productType; });
    return it == std::end(ProductModels) ? nullptr : &*it;
}

QString productTypeLiteral(quint32 productType)
{
    return QStringLiteral("0x%1").arg(productType, 4, 16, QLatin1Char('0'));
}

QString productModelName(quint32 productType)
{
    const ProductModel *model = findProductModel(productType);
    return model ? QString::fromLatin1(model->name) : QStringLiteral("unknown");
}

int channelCount(quint32 productType)
{
    const ProductModel *model = findProductModel(productType);
    return model ? model->channels : 0;
}

bool disablesChannels34(quint32 productType)
{
    const ProductModel *model = findProductModel(productType);
    return model && model->channels < 4;
}

bool disablesRoutes(quint32 productType)
{
    const ProductModel *model = findProductModel(productType);
    return model && !model->routes;
}

bool connectsChannels34(quint32 productType)
{
    return channelCount(productType) == 4;
}

bool loadsRoutes(quint32 productType)
{
    const ProductModel *model = findProductModel(productType);
    return model && model->routes;
}
