#include "config_file.h"

#include "bit_rate_presets.h"
#include "bit_timing.h"
#include "json_syntax.h"
#include "printable_text.h"
#include "product_model.h"
#include "readable_json.h"
#include "route_table.h"
#include "sysinfo_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
constexpr int Channels = 4;
constexpr int ChannelCodes = 8;
constexpr int LayoutFields = 5;
constexpr std::size_t PassThroughASize = CanConfig::FilterMode - CanConfig::PassThroughA;
constexpr std::size_t PassThroughBSize = CanConfig::Size - CanConfig::PassThroughB;
// Bits 12..11 of a standard entry. Editing an entry in the window sets bit 11
// and clears bit 12, so a hand-written entry without "marks" gets the same.
constexpr quint32 EditedMarks = 1;

// The order fields appear in, at every level of the file.
const QStringList KeyOrder = {
    "format", "version", "device", "product_type", "model", "firmware", "component_id", "serial_no",
    "bit_rates", "routes", "filters", "enabled", "mode_word", "sff", "sff_g", "eff", "eff_g",
    "channel", "id", "start", "end", "marks", "end_channel", "end_marks",
    "opaque", "pass_through_a", "pass_through_b", "route_extra_bits", "layout_words", "eff_g_unpaired_word",
};

QString hexWord(quint32 value) { return QString::asprintf("0x%08X", value); }
QString hexId(quint32 id) { return QStringLiteral("0x") + identifierText(id); }
QString groupName(int group) { return QStringLiteral("CH%1").arg(group + 1); }

// The bits of a route byte that the matrix's check boxes own.
uchar matrixBits(int group)
{
    uchar bits = 0;
    for (const RouteBox &box : RouteBoxes) {
        if (box.group == group)
            bits |= box.bit;
    }
    return bits;
}

struct StandardEntry
{
    quint32 channel;
    quint32 marks;
    quint32 id;

    static StandardEntry of(quint16 e) { return {quint32(e) >> 13, (quint32(e) >> 11) & 3, e & StandardIdMax}; }
    quint16 bits() const { return quint16((channel << 13) | (marks << 11) | id); }
};

QString passThroughHex(const CanConfig &cfg, std::size_t offset, std::size_t size)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(cfg.bytes.data() + offset), int(size)).toHex().toUpper());
}

// The layout fields a record has when its layout is the one the window's
// editing writes for these table sizes.
CanConfig withCanonicalLayout(const CanConfig &cfg, const FilterCounts &counts)
{
    CanConfig canonical = cfg;
    canonical.setU32(CanConfig::SffStart, 0xFFFFFFFF);
    canonical.encodeLayout(counts);
    return canonical;
}

// `bytes` has been checked to fit the area at `offset`.
void putBytes(CanConfig *cfg, std::size_t offset, const QByteArray &bytes)
{
    Q_ASSERT(offset + std::size_t(bytes.size()) <= CanConfig::Size);
    std::copy(bytes.begin(), bytes.end(), cfg->bytes.begin() + offset);
}

bool sameLayout(const CanConfig &a, const CanConfig &b)
{
    for (int i = 0; i < LayoutFields; ++i) {
        if (a.u32(CanConfig::SffStart + 4 * i) != b.u32(CanConfig::SffStart + 4 * i))
            return false;
    }
    return true;
}

// ---- Encoding ---------------------------------------------------------------

QJsonObject bitRatesObject(const CanConfig &cfg)
{
    QJsonObject rates;
    for (int ch = 0; ch < Channels; ++ch) {
        const quint32 word = cfg.bit_timing(ch);
        const BitRatePreset *preset = bitRatePreset(bitRateIndexOf(word));
        rates[groupName(ch)] = preset ? QString::fromLatin1(preset->name) : QStringLiteral("0x") + bitTimingText(word);
    }
    return rates;
}

QJsonObject routesObject(const CanConfig &cfg)
{
    QJsonArray targets[Channels];
    for (const RouteBox &box : RouteBoxes) {
        if (cfg.route(box.group) & box.bit)
            targets[box.group].append(groupName(box.target));
    }
    QJsonObject routes;
    for (int g = 0; g < Channels; ++g)
        routes[groupName(g)] = targets[g];
    return routes;
}

QJsonObject standardEntryObject(quint16 bits)
{
    const StandardEntry e = StandardEntry::of(bits);
    return {{"channel", channelText(e.channel)}, {"id", hexId(e.id)}, {"marks", int(e.marks)}};
}

QJsonObject standardRangeObject(quint32 word)
{
    const StandardEntry start = StandardEntry::of(quint16(word >> 16));
    const StandardEntry end = StandardEntry::of(quint16(word));
    QJsonObject o{{"channel", channelText(start.channel)}, {"start", hexId(start.id)},
                  {"end", hexId(end.id)}, {"marks", int(start.marks)}};
    if (end.channel != start.channel)
        o["end_channel"] = channelText(end.channel);
    if (end.marks != start.marks)
        o["end_marks"] = int(end.marks);
    return o;
}

QJsonObject extendedEntryObject(quint32 word)
{
    return {{"channel", channelText(word >> 29)}, {"id", hexId(word & ExtendedIdMax)}};
}

QJsonObject extendedRangeObject(quint32 start, quint32 end)
{
    QJsonObject o{{"channel", channelText(start >> 29)}, {"start", hexId(start & ExtendedIdMax)},
                  {"end", hexId(end & ExtendedIdMax)}};
    if ((end >> 29) != (start >> 29))
        o["end_channel"] = channelText(end >> 29);
    return o;
}

QJsonObject filtersObject(const CanConfig &cfg, const FilterLists &lists)
{
    QJsonObject filters;
    filters["enabled"] = cfg.filterEnabled();
    const quint32 mode = cfg.filter_mode();
    if (mode != CanConfig::FilterOn && mode != CanConfig::FilterOff)
        filters["mode_word"] = hexWord(mode);

    QJsonArray sff, sffG, eff, effG;
    for (quint32 i = 0; i < 2 * lists.sff_count; ++i)
        sff.append(standardEntryObject(lists.sff_list[i]));
    for (quint32 i = 0; i < lists.sff_g_count; ++i)
        sffG.append(standardRangeObject(lists.sff_g_list[i]));
    for (quint32 i = 0; i < lists.eff_count; ++i)
        eff.append(extendedEntryObject(lists.eff_list[i]));
    for (quint32 i = 0; i + 1 < lists.eff_g_count; i += 2)
        effG.append(extendedRangeObject(lists.eff_g_list[i], lists.eff_g_list[i + 1]));
    filters["sff"] = sff;
    filters["sff_g"] = sffG;
    filters["eff"] = eff;
    filters["eff_g"] = effG;
    return filters;
}

QJsonObject opaqueObject(const CanConfig &cfg, const FilterLists &lists)
{
    QJsonObject opaque;
    opaque["pass_through_a"] = passThroughHex(cfg, CanConfig::PassThroughA, PassThroughASize);
    opaque["pass_through_b"] = passThroughHex(cfg, CanConfig::PassThroughB, PassThroughBSize);

    QJsonObject extra;
    for (int g = 0; g < Channels; ++g) {
        const uchar bits = cfg.route(g) & ~matrixBits(g);
        if (bits)
            extra[groupName(g)] = QString::asprintf("0x%02X", bits);
    }
    if (!extra.isEmpty())
        opaque["route_extra_bits"] = extra;

    if (!sameLayout(cfg, withCanonicalLayout(cfg, lists.counts()))) {
        QJsonArray words;
        for (int i = 0; i < LayoutFields; ++i)
            words.append(hexWord(cfg.u32(CanConfig::SffStart + 4 * i)));
        opaque["layout_words"] = words;
    }
    if (lists.eff_g_count % 2)
        opaque["eff_g_unpaired_word"] = hexWord(lists.eff_g_list[lists.eff_g_count - 1]);
    return opaque;
}

// ---- Decoding ---------------------------------------------------------------

QString field(const QString &path, const QString &key) { return path.isEmpty() ? key : path + '.' + key; }
QString item(const QString &path, int index) { return QStringLiteral("%1[%2]").arg(path).arg(index); }

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("true/false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// The sizes of the tables as the file gives them, before any entry is read.
struct TableSizes
{
    qsizetype sff = 0, sffG = 0, eff = 0, effG = 0;
    bool unpaired = false;

    qint64 words() const { return sff / 2 + sffG + eff + 2 * qint64(effG) + (unpaired ? 1 : 0); }
    FilterCounts counts() const
    {
        return {quint32(sff / 2), quint32(sffG), quint32(eff), quint32(2 * effG + (unpaired ? 1 : 0))};
    }
};

// The opaque section, read before the tables because the unpaired EFF_G word
// counts towards the filter memory and the layout words must match the tables.
struct OpaqueParts
{
    QByteArray passThroughA;
    QByteArray passThroughB;
    uchar routeExtra[Channels] = {};
    bool hasLayout = false;
    quint32 layout[LayoutFields] = {};
    bool hasUnpaired = false;
    quint32 unpaired = 0;
};

class Decoder
{
public:
    bool decode(const QJsonObject &root, DecodedConfigFile *out);
    QString error;

private:
    bool fail(const QString &path, const QString &message)
    {
        error = printableText(path) + QStringLiteral(": ") + message;
        return false;
    }
    bool wrongType(const QString &path, const char *expected, const QJsonValue &found)
    {
        return fail(path, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), typeName(found)));
    }

    bool checkFields(const QJsonObject &object, const QString &path,
                     std::initializer_list<const char *> required, std::initializer_list<const char *> optional = {});
    bool object(const QJsonValue &v, const QString &path, QJsonObject *out);
    bool array(const QJsonValue &v, const QString &path, QJsonArray *out);
    bool string(const QJsonValue &v, const QString &path, QString *out);
    bool hex(const QJsonValue &v, const QString &path, quint32 limit, quint32 *out);
    bool hexBytes(const QJsonValue &v, const QString &path, std::size_t size, QByteArray *out);
    bool channel(const QJsonValue &v, const QString &path, quint32 *code);
    bool marks(const QJsonValue &v, const QString &path, quint32 *out);

    bool header(const QJsonObject &root);
    bool device(const QJsonValue &v, DecodedConfigFile *out);
    bool bitRates(const QJsonValue &v, CanConfig *cfg);
    bool routes(const QJsonValue &v, const OpaqueParts &opaque, CanConfig *cfg);
    bool opaque(const QJsonValue &v, OpaqueParts *out);
    bool filters(const QJsonValue &v, const OpaqueParts &opaque, CanConfig *cfg, FilterLists *lists);
    bool tableSizes(const QJsonObject &filters, bool unpaired, TableSizes *sizes, QJsonArray tables[4]);
    bool layout(const OpaqueParts &opaque, const TableSizes &sizes, CanConfig *cfg);
};

bool Decoder::checkFields(const QJsonObject &object, const QString &path,
                          std::initializer_list<const char *> required, std::initializer_list<const char *> optional)
{
    auto listed = [](std::initializer_list<const char *> names, const QString &key) {
        for (const char *name : names) {
            if (key == QLatin1String(name))
                return true;
        }
        return false;
    };
    for (const QString &key : object.keys()) {
        if (!listed(required, key) && !listed(optional, key))
            return fail(field(path, key), QStringLiteral("unknown field"));
    }
    for (const char *name : required) {
        if (!object.contains(QLatin1String(name)))
            return fail(field(path, QLatin1String(name)), QStringLiteral("missing"));
    }
    return true;
}

bool Decoder::object(const QJsonValue &v, const QString &path, QJsonObject *out)
{
    if (!v.isObject())
        return wrongType(path, "an object", v);
    *out = v.toObject();
    return true;
}

bool Decoder::array(const QJsonValue &v, const QString &path, QJsonArray *out)
{
    if (!v.isArray())
        return wrongType(path, "a list", v);
    *out = v.toArray();
    return true;
}

bool Decoder::string(const QJsonValue &v, const QString &path, QString *out)
{
    if (!v.isString())
        return wrongType(path, "a string", v);
    *out = v.toString();
    return true;
}

bool Decoder::hex(const QJsonValue &v, const QString &path, quint32 limit, quint32 *out)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("0x[0-9A-Fa-f]{1,8}")));
    QString text;
    if (!string(v, path, &text))
        return false;
    if (!pattern.match(text).hasMatch())
        return fail(path, QStringLiteral("%1 is not a hexadecimal number of 1 to 8 digits like 0x1FF").arg(quotedText(text)));
    const quint32 value = text.mid(2).toUInt(nullptr, 16);
    if (value > limit)
        return fail(path, QStringLiteral("%1 is above %2").arg(hexId(value), hexId(limit)));
    *out = value;
    return true;
}

bool Decoder::hexBytes(const QJsonValue &v, const QString &path, std::size_t size, QByteArray *out)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]*")));
    QString text;
    if (!string(v, path, &text))
        return false;
    if (std::size_t(text.size()) != 2 * size || !pattern.match(text).hasMatch())
        return fail(path, QStringLiteral("expected %1 bytes as %2 hexadecimal digits").arg(size).arg(2 * size));
    *out = QByteArray::fromHex(text.toLatin1());
    return true;
}

bool Decoder::channel(const QJsonValue &v, const QString &path, quint32 *code)
{
    QString text;
    if (!string(v, path, &text))
        return false;
    for (quint32 c = 0; c < ChannelCodes; ++c) {
        if (text == channelText(c)) {
            *code = c;
            return true;
        }
    }
    return fail(path, QStringLiteral("%1 is not a channel (CAN1 to CAN8)").arg(quotedText(text)));
}

bool Decoder::marks(const QJsonValue &v, const QString &path, quint32 *out)
{
    if (v.isUndefined()) {
        *out = EditedMarks;
        return true;
    }
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > 3 || d != std::floor(d))
        return fail(path, QStringLiteral("expected a whole number from 0 to 3"));
    *out = quint32(d);
    return true;
}

bool Decoder::header(const QJsonObject &root)
{
    QString format;
    if (!root.contains(QLatin1String("format")))
        return fail(QStringLiteral("format"), QStringLiteral("missing; this is not a zelvan-can-config file"));
    if (!string(root.value(QLatin1String("format")), QStringLiteral("format"), &format))
        return false;
    if (format != QLatin1String(ConfigFile::FormatName))
        return fail(QStringLiteral("format"),
                    QStringLiteral("%1 is not \"%2\"").arg(quotedText(format), QLatin1String(ConfigFile::FormatName)));
    const QJsonValue version = root.value(QLatin1String("version"));
    if (version.isUndefined())
        return fail(QStringLiteral("version"), QStringLiteral("missing"));
    if (!version.isDouble())
        return wrongType(QStringLiteral("version"), "a number", version);
    if (version.toDouble() != ConfigFile::FormatVersion)
        return fail(QStringLiteral("version"), QStringLiteral("version %1 is not supported; this program reads version %2")
                                                   .arg(version.toDouble())
                                                   .arg(ConfigFile::FormatVersion));
    return true;
}

bool Decoder::device(const QJsonValue &v, DecodedConfigFile *out)
{
    const QString path = QStringLiteral("device");
    QJsonObject o;
    if (!object(v, path, &o) || !checkFields(o, path, {}, {"product_type", "model", "firmware", "component_id", "serial_no"}))
        return false;
    for (const QString &key : o.keys()) {
        QString text;
        if (!string(o.value(key), field(path, key), &text))
            return false;
    }
    if (o.contains(QLatin1String("product_type"))) {
        static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{1,8}")));
        const QString text = o.value(QLatin1String("product_type")).toString();
        if (!pattern.match(text).hasMatch())
            return fail(field(path, QStringLiteral("product_type")),
                        QStringLiteral("%1 is not a product type in hex like 0107").arg(quotedText(text)));
        out->productType = text.toUInt(nullptr, 16);
    }
    return true;
}

bool Decoder::bitRates(const QJsonValue &v, CanConfig *cfg)
{
    const QString path = QStringLiteral("bit_rates");
    QJsonObject o;
    if (!object(v, path, &o) || !checkFields(o, path, {"CH1", "CH2", "CH3", "CH4"}))
        return false;
    for (int ch = 0; ch < Channels; ++ch) {
        const QString at = field(path, groupName(ch));
        const QJsonValue value = o.value(groupName(ch));
        if (value.isDouble()) {
            const double rate = value.toDouble();
            const int preset = rate == std::floor(rate) ? bitRatePresetIndexOfRate(rate) : CustomBitRate;
            if (preset == CustomBitRate)
                return fail(at, QStringLiteral("%1 bit/s is the rate of no preset; give the channel's bit-timing word "
                                               "in hex instead (zelvan-cli bit-timing --bitrate %1 lists them)")
                                    .arg(QString::number(rate, 'g', 15)));
            cfg->set_bit_timing(ch, bitRatePreset(preset)->word);
            continue;
        }
        QString text;
        if (!string(value, at, &text))
            return false;
        bool found = false;
        for (int i = 1; i <= BitRatePresetCount && !found; ++i) {
            if (text == QLatin1String(bitRatePreset(i)->name)) {
                cfg->set_bit_timing(ch, bitRatePreset(i)->word);
                found = true;
            }
        }
        if (found)
            continue;
        if (!text.startsWith(QLatin1String("0x")))
            return fail(at, QStringLiteral("%1 is neither a preset bit rate (\"5 Kbps\" to \"1000 Kbps\") "
                                           "nor a bit-timing word in hex like 0x001C0003").arg(quotedText(text)));
        quint32 word = 0;
        if (!hex(text, at, 0xFFFFFFFF, &word))
            return false;
        cfg->set_bit_timing(ch, word);
    }
    return true;
}

bool Decoder::routes(const QJsonValue &v, const OpaqueParts &opaque, CanConfig *cfg)
{
    const QString path = QStringLiteral("routes");
    QJsonObject o;
    if (!object(v, path, &o) || !checkFields(o, path, {"CH1", "CH2", "CH3", "CH4"}))
        return false;
    for (int g = 0; g < Channels; ++g) {
        const QString groupPath = field(path, groupName(g));
        QJsonArray targets;
        if (!array(o.value(groupName(g)), groupPath, &targets))
            return false;
        uchar bits = 0;
        for (int i = 0; i < targets.size(); ++i) {
            QString name;
            if (!string(targets[i], item(groupPath, i), &name))
                return false;
            const RouteBox *box = nullptr;
            for (const RouteBox &b : RouteBoxes) {
                if (b.group == g && name == groupName(b.target))
                    box = &b;
            }
            if (!box && name == groupName(g))
                return fail(item(groupPath, i), QStringLiteral("%1 is the group's own channel; its bit belongs in "
                                                               "opaque.route_extra_bits").arg(quotedText(name)));
            if (!box)
                return fail(item(groupPath, i), QStringLiteral("%1 is not a channel (CH1 to CH4)").arg(quotedText(name)));
            if (bits & box->bit)
                return fail(item(groupPath, i), QStringLiteral("%1 is listed twice").arg(quotedText(name)));
            bits |= box->bit;
        }
        cfg->set_route(g, bits | opaque.routeExtra[g]);
    }
    return true;
}

bool Decoder::opaque(const QJsonValue &v, OpaqueParts *out)
{
    const QString path = QStringLiteral("opaque");
    QJsonObject o;
    if (!object(v, path, &o)
        || !checkFields(o, path, {"pass_through_a", "pass_through_b"},
                        {"route_extra_bits", "layout_words", "eff_g_unpaired_word"}))
        return false;
    if (!hexBytes(o.value(QLatin1String("pass_through_a")), field(path, QStringLiteral("pass_through_a")),
                  PassThroughASize, &out->passThroughA)
        || !hexBytes(o.value(QLatin1String("pass_through_b")), field(path, QStringLiteral("pass_through_b")),
                     PassThroughBSize, &out->passThroughB))
        return false;

    if (o.contains(QLatin1String("route_extra_bits"))) {
        const QString extraPath = field(path, QStringLiteral("route_extra_bits"));
        QJsonObject extra;
        if (!object(o.value(QLatin1String("route_extra_bits")), extraPath, &extra)
            || !checkFields(extra, extraPath, {}, {"CH1", "CH2", "CH3", "CH4"}))
            return false;
        for (int g = 0; g < Channels; ++g) {
            if (!extra.contains(groupName(g)))
                continue;
            const QString at = field(extraPath, groupName(g));
            quint32 bits = 0;
            if (!hex(extra.value(groupName(g)), at, 0xFF, &bits))
                return false;
            if (bits & matrixBits(g))
                return fail(at, QStringLiteral("%1 holds bits of the route matrix (%2); list those channels under routes.%3")
                                    .arg(QString::asprintf("0x%02X", bits), QString::asprintf("0x%02X", matrixBits(g)),
                                         groupName(g)));
            out->routeExtra[g] = uchar(bits);
        }
    }

    if (o.contains(QLatin1String("layout_words"))) {
        const QString layoutPath = field(path, QStringLiteral("layout_words"));
        QJsonArray words;
        if (!array(o.value(QLatin1String("layout_words")), layoutPath, &words))
            return false;
        if (words.size() != LayoutFields)
            return fail(layoutPath, QStringLiteral("expected %1 words, found %2").arg(LayoutFields).arg(words.size()));
        for (int i = 0; i < LayoutFields; ++i) {
            if (!hex(words[i], item(layoutPath, i), 0xFFFFFFFF, &out->layout[i]))
                return false;
        }
        out->hasLayout = true;
    }

    if (o.contains(QLatin1String("eff_g_unpaired_word"))) {
        if (!hex(o.value(QLatin1String("eff_g_unpaired_word")), field(path, QStringLiteral("eff_g_unpaired_word")),
                 0xFFFFFFFF, &out->unpaired))
            return false;
        out->hasUnpaired = true;
    }
    return true;
}

bool Decoder::tableSizes(const QJsonObject &o, bool unpaired, TableSizes *sizes, QJsonArray tables[4])
{
    static const char *const names[4] = {"sff", "sff_g", "eff", "eff_g"};
    for (int t = 0; t < 4; ++t) {
        if (!array(o.value(QLatin1String(names[t])), field(QStringLiteral("filters"), QLatin1String(names[t])), &tables[t]))
            return false;
    }
    *sizes = {tables[TableSff].size(), tables[TableSffG].size(), tables[TableEff].size(), tables[TableEffG].size(), unpaired};
    if (sizes->sff % 2)
        return fail(QStringLiteral("filters.sff"),
                    QStringLiteral("%1 entries; standard identifiers are stored two to a word, so the count must be even")
                        .arg(sizes->sff));
    if (sizes->words() > FilterImage::Words)
        return fail(QStringLiteral("filters"), QStringLiteral("the tables take %1 words; the filter memory holds %2")
                                                   .arg(sizes->words())
                                                   .arg(FilterImage::Words));
    return true;
}

bool Decoder::filters(const QJsonValue &v, const OpaqueParts &opaque, CanConfig *cfg, FilterLists *lists)
{
    const QString path = QStringLiteral("filters");
    QJsonObject o;
    if (!object(v, path, &o)
        || !checkFields(o, path, {"enabled", "sff", "sff_g", "eff", "eff_g"}, {"mode_word"}))
        return false;

    const QJsonValue enabled = o.value(QLatin1String("enabled"));
    if (!enabled.isBool())
        return wrongType(field(path, QStringLiteral("enabled")), "true or false", enabled);
    quint32 mode = enabled.toBool() ? CanConfig::FilterOn : CanConfig::FilterOff;
    if (o.contains(QLatin1String("mode_word"))) {
        const QString at = field(path, QStringLiteral("mode_word"));
        if (!hex(o.value(QLatin1String("mode_word")), at, 0xFFFFFFFF, &mode))
            return false;
        const bool modeOn = (mode & 3) == 0;
        if (modeOn != enabled.toBool())
            return fail(at, QStringLiteral("%1 means the filter is %2, but filters.enabled is %3")
                                .arg(hexWord(mode), modeOn ? QStringLiteral("on") : QStringLiteral("off"),
                                     enabled.toBool() ? QStringLiteral("true") : QStringLiteral("false")));
    }
    cfg->set_filter_mode(mode);

    QJsonArray tables[4];
    TableSizes sizes;
    if (!tableSizes(o, opaque.hasUnpaired, &sizes, tables))
        return false;

    // The sizes are within the filter memory, so every index below fits its list.
    lists->clear();
    const QString sffPath = field(path, QStringLiteral("sff"));
    for (int i = 0; i < tables[TableSff].size(); ++i) {
        const QString at = item(sffPath, i);
        QJsonObject e;
        StandardEntry entry{};
        if (!object(tables[TableSff][i], at, &e) || !checkFields(e, at, {"channel", "id"}, {"marks"})
            || !channel(e.value(QLatin1String("channel")), field(at, QStringLiteral("channel")), &entry.channel)
            || !hex(e.value(QLatin1String("id")), field(at, QStringLiteral("id")), StandardIdMax, &entry.id)
            || !marks(e.value(QLatin1String("marks")), field(at, QStringLiteral("marks")), &entry.marks))
            return false;
        lists->sff_list[i] = entry.bits();
    }

    const QString sffGPath = field(path, QStringLiteral("sff_g"));
    for (int i = 0; i < tables[TableSffG].size(); ++i) {
        const QString at = item(sffGPath, i);
        QJsonObject e;
        StandardEntry start{}, end{};
        if (!object(tables[TableSffG][i], at, &e)
            || !checkFields(e, at, {"channel", "start", "end"}, {"marks", "end_channel", "end_marks"})
            || !channel(e.value(QLatin1String("channel")), field(at, QStringLiteral("channel")), &start.channel)
            || !hex(e.value(QLatin1String("start")), field(at, QStringLiteral("start")), StandardIdMax, &start.id)
            || !hex(e.value(QLatin1String("end")), field(at, QStringLiteral("end")), StandardIdMax, &end.id)
            || !marks(e.value(QLatin1String("marks")), field(at, QStringLiteral("marks")), &start.marks))
            return false;
        end.channel = start.channel;
        end.marks = start.marks;
        if ((e.contains(QLatin1String("end_channel"))
             && !channel(e.value(QLatin1String("end_channel")), field(at, QStringLiteral("end_channel")), &end.channel))
            || (e.contains(QLatin1String("end_marks"))
                && !marks(e.value(QLatin1String("end_marks")), field(at, QStringLiteral("end_marks")), &end.marks)))
            return false;
        lists->sff_g_list[i] = (quint32(start.bits()) << 16) | end.bits();
    }

    const QString effPath = field(path, QStringLiteral("eff"));
    for (int i = 0; i < tables[TableEff].size(); ++i) {
        const QString at = item(effPath, i);
        QJsonObject e;
        quint32 code = 0, id = 0;
        if (!object(tables[TableEff][i], at, &e) || !checkFields(e, at, {"channel", "id"})
            || !channel(e.value(QLatin1String("channel")), field(at, QStringLiteral("channel")), &code)
            || !hex(e.value(QLatin1String("id")), field(at, QStringLiteral("id")), ExtendedIdMax, &id))
            return false;
        lists->eff_list[i] = (code << 29) | id;
    }

    const QString effGPath = field(path, QStringLiteral("eff_g"));
    for (int i = 0; i < tables[TableEffG].size(); ++i) {
        const QString at = item(effGPath, i);
        QJsonObject e;
        quint32 code = 0, endCode = 0, start = 0, end = 0;
        if (!object(tables[TableEffG][i], at, &e) || !checkFields(e, at, {"channel", "start", "end"}, {"end_channel"})
            || !channel(e.value(QLatin1String("channel")), field(at, QStringLiteral("channel")), &code)
            || !hex(e.value(QLatin1String("start")), field(at, QStringLiteral("start")), ExtendedIdMax, &start)
            || !hex(e.value(QLatin1String("end")), field(at, QStringLiteral("end")), ExtendedIdMax, &end))
            return false;
        endCode = code;
        if (e.contains(QLatin1String("end_channel"))
            && !channel(e.value(QLatin1String("end_channel")), field(at, QStringLiteral("end_channel")), &endCode))
            return false;
        lists->eff_g_list[2 * i] = (code << 29) | start;
        lists->eff_g_list[2 * i + 1] = (endCode << 29) | end;
    }
    if (opaque.hasUnpaired)
        lists->eff_g_list[2 * sizes.effG] = opaque.unpaired;

    const FilterCounts counts = sizes.counts();
    lists->sff_count = counts.sff;
    lists->sff_g_count = counts.sff_g;
    lists->eff_count = counts.eff;
    lists->eff_g_count = counts.eff_g;
    lists->filter_total = counts.total();
    return layout(opaque, sizes, cfg);
}

// Without layout words the layout is the one editing writes for the tables.
// Layout words the file carries must describe these same tables, or, when they
// do not fit the filter memory (so that the device's tables read as empty), no tables.
bool Decoder::layout(const OpaqueParts &opaque, const TableSizes &sizes, CanConfig *cfg)
{
    const FilterCounts counts = sizes.counts();
    if (!opaque.hasLayout) {
        *cfg = withCanonicalLayout(*cfg, counts);
        return true;
    }
    for (int i = 0; i < LayoutFields; ++i)
        cfg->setU32(CanConfig::SffStart + 4 * i, opaque.layout[i]);
    const QString at = QStringLiteral("opaque.layout_words");
    if (!cfg->layoutFits()) {
        if (counts.total() != 0)
            return fail(at, QStringLiteral("do not fit the filter memory, so the filter tables must be empty"));
        return true;
    }
    const FilterCounts described = cfg->decodeLayout();
    if (!(described == counts))
        return fail(at, QStringLiteral("describe tables of %1, %2, %3 and %4 words (SFF, SFF_G, EFF, EFF_G), "
                                       "but the filter tables take %5, %6, %7 and %8")
                            .arg(described.sff).arg(described.sff_g).arg(described.eff).arg(described.eff_g)
                            .arg(counts.sff).arg(counts.sff_g).arg(counts.eff).arg(counts.eff_g));
    return true;
}

bool Decoder::decode(const QJsonObject &root, DecodedConfigFile *out)
{
    if (!header(root)
        || !checkFields(root, QString(), {"format", "version", "bit_rates", "routes", "filters", "opaque"}, {"device"}))
        return false;
    if (root.contains(QLatin1String("device")) && !device(root.value(QLatin1String("device")), out))
        return false;

    CanConfig &cfg = out->cfg;
    cfg = CanConfig();
    OpaqueParts parts;
    if (!bitRates(root.value(QLatin1String("bit_rates")), &cfg) || !opaque(root.value(QLatin1String("opaque")), &parts)
        || !routes(root.value(QLatin1String("routes")), parts, &cfg)
        || !filters(root.value(QLatin1String("filters")), parts, &cfg, &out->lists))
        return false;
    putBytes(&cfg, CanConfig::PassThroughA, parts.passThroughA);
    putBytes(&cfg, CanConfig::PassThroughB, parts.passThroughB);
    return true;
}
}

QByteArray encodeConfigFile(const CanConfig &cfg, const FilterLists &lists, const SysInfoRecord &sysinfo)
{
    QJsonObject root;
    root["format"] = QLatin1String(ConfigFile::FormatName);
    root["version"] = ConfigFile::FormatVersion;
    root["device"] = sysInfoJson(sysinfo);
    root["bit_rates"] = bitRatesObject(cfg);
    root["routes"] = routesObject(cfg);
    root["filters"] = filtersObject(cfg, lists);
    root["opaque"] = opaqueObject(cfg, lists);
    return toReadableJson(root, KeyOrder);
}

bool decodeConfigFile(const QByteArray &text, DecodedConfigFile *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    if (doc.isNull()) {
        *error = QStringLiteral("not JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("not a configuration file: the document is a list, not an object");
        return false;
    }
    *out = DecodedConfigFile();
    Decoder decoder;
    if (!decoder.decode(doc.object(), out)) {
        *error = decoder.error;
        return false;
    }
    // What every reader takes the same way has been decoded; the text must
    // hold nothing that another reader could take otherwise.
    const QString ambiguity = jsonAmbiguity(text);
    if (!ambiguity.isEmpty()) {
        *out = DecodedConfigFile();
        *error = ambiguity;
        return false;
    }
    return true;
}
