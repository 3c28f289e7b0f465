// SPDX-License-Identifier: Apache-2.0
#include "filter_image.h"

bool FilterImage::storeBlock(int block, const QByteArray &payload)
{
    // A wrong number or size leaves the stored bytes untouched.
    if (!isBlockNumber(block) || payload.size() != BlockSize)
        return false;
    // Blocks count from 1, so block 1 starts at offset 0.
    std::copy_n(reinterpret_cast<const uchar *>(payload.constData()), BlockSize,
                bytes.begin() + BlockSize * (block - 1));
    return true;
}

QByteArray FilterImage::block(int block) const
{
    if (!isBlockNumber(block))
        return QByteArray();
    // Copies the bytes, so later stores do not change the result.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()) + BlockSize * (block - 1), BlockSize);
}
