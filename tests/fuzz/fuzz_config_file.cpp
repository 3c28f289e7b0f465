// SPDX-License-Identifier: Apache-2.0
// The configuration-file decoder on any text. A file it accepts, packed as
// `write` packs it and read back as `read` reads it, decodes to the same
// record and the same filter memory; a file it refuses gets a reason of one
// line without control characters.
#include "config_file.h"
#include "filter_image.h"
#include "printable_text.h"
#include "product_model.h"

#include <cstddef>
#include <cstdint>

namespace {
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The filter memory `write` sends for a file: its lists sorted into the
// front of an erased image.
FilterImage packed(const FilterLists &lists)
{
    FilterImage image;
    image.fill(0xFF);
    lists.pack(image);
    return image;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    DecodedConfigFile file;
    QString error;
    if (!decodeConfigFile(text, &file, &error)) {
        require(!error.isEmpty());
        require(printableText(error) == error);
        return 0;
    }

    const FilterImage image = packed(file.lists);
    FilterLists readBack;
    readBack.rebuild(image, file.cfg);
    SysInfoRecord info;
    info.setU32(SysInfoRecord::ProductType, file.productType.value_or(ProductFourChannel));
    const QByteArray again = encodeConfigFile(file.cfg, readBack, info);

    DecodedConfigFile second;
    require(decodeConfigFile(again, &second, &error));
    require(second.cfg == file.cfg);
    require(packed(second.lists) == image);
    return 0;
}
