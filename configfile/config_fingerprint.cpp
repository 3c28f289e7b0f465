// SPDX-License-Identifier: Apache-2.0
#include "config_fingerprint.h"

#include "record_sizes.h"

#include <QCryptographicHash>

namespace {
constexpr int ShortDigits = 8;
}

QString ConfigFingerprint::text() const
{
    const QString digits = QString::fromLatin1(sha256.toHex().toUpper().left(ShortDigits));
    return digits.left(ShortDigits / 2) + QLatin1Char('-') + digits.mid(ShortDigits / 2);
}

QString ConfigFingerprint::sha256Hex() const
{
    return QString::fromLatin1(sha256.toHex());
}

ConfigFingerprint configFingerprint(const CanConfig &cfg, const FilterLists &lists)
{
    FilterImage packed;
    lists.pack(packed);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(cfg.toByteArray());
    hash.addData(packed.toByteArray().left(qsizetype(lists.filter_total) * FilterWordSize));
    return {hash.result()};
}
