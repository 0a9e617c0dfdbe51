#include "look.h"

#include "file_system.h"
#include "stream.h"
#include "style_items.h"
#include "watermarks.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

// Far above any real look (a picture watermark holds its picture twice over as UTF-16), far
// below what would hurt to hold in memory.
constexpr qint64 kMaxLookFileBytes = 256LL * 1024 * 1024;

QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// The extension block after the last watermark record: settings the records have no room for.
// A reader that knows only the records stops after the last watermark and never sees it.
const char* const kExtensionMarker = "Stampora look extensions";
// Version 1 (no length, no check) was written until the block learned to tell that it is whole;
// it is still read.
constexpr std::int32_t kUncheckedExtensionVersion = 1;
constexpr std::int32_t kExtensionVersion = 2;
constexpr qsizetype kCheckBytes = 4;

// The CRC-32 of zip and PNG, so that a block can be checked with any common tool.
std::uint32_t Crc32(const QByteArray& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray LittleEndian32(std::uint32_t value)
{
    QByteArray bytes(kCheckBytes, '\0');
    for (qsizetype i = 0; i < kCheckBytes; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    return bytes;
}

// The block's first bytes exactly as this program writes them: the marker string.
QByteArray BlockOpening()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    writer.WriteString(kExtensionMarker);
    return buffer.data();
}

// Every item's extension records under the look's keys: "<style class>.<key>" for a style,
// "watermark.<position in the file>.<key>" for a watermark.
TkxExtensionRecords LookExtensions(const TkxItemList& styles, const TkxItemList& watermarks)
{
    TkxExtensionRecords all;
    const auto take = [&all](const TkxLookItem& item, const QByteArray& prefix) {
        TkxExtensionRecords records;
        item.SaveExtensions(records);
        for (TkxExtensionRecord& record : records)
            all.push_back({prefix + record.Key, std::move(record.Payload)});
    };
    for (const auto& style : styles)
        take(*style, style->ClassName().toLatin1() + '.');
    for (std::size_t i = 0; i < watermarks.size(); ++i)
        take(*watermarks[i], "watermark." + QByteArray::number(qulonglong(i)) + '.');
    return all;
}

void WriteLook(QIODevice& device, const TkxItemList& styles, const TkxItemList& watermarks)
{
    TkxValueWriter writer(device);
    writer.WriteInteger(static_cast<std::int32_t>(styles.size()));
    for (const auto& style : styles)
        style->SaveTo(writer);
    writer.WriteInteger(static_cast<std::int32_t>(watermarks.size()));
    for (const auto& watermark : watermarks) {
        writer.WriteString(watermark->ClassName().toLatin1());
        watermark->SaveTo(writer);
    }
    // Only a look that uses a setting of the block has one: any other stays as it always was.
    const TkxExtensionRecords records = LookExtensions(styles, watermarks);
    if (!records.empty())
        writer.WriteBytes(TkxLook::ExtensionBlock(records));
    writer.Flush();
}

} // namespace

TkxLook::TkxLook(QObject* parent)
    : QObject(parent)
{
    RegisterStyleClasses();
    RegisterWatermarkClasses();
}

TkxLook::~TkxLook() = default;

// ---- The chain -------------------------------------------------------------------------------

void TkxLook::Connect(TkxLookItem& item)
{
    item.OnChange = [this](TkxLookItem*) {
        ItemChanged();
    };
}

void TkxLook::ItemChanged()
{
    if (FLoading > 0) {
        FLoadChanged = true;
        return;
    }
    emit Changed();
}

void TkxLook::BuildDefaultChain()
{
    AddChainItem(std::make_unique<TkxBackgroundItem>());
    AddChainItem(std::make_unique<TkxResizeItem>());
    AddChainItem(std::make_unique<TkxMaskItem>());
    AddChainItem(std::make_unique<TkxShapeItem>());
    AddChainItem(std::make_unique<TkxBevelItem>());
    AddChainItem(std::make_unique<TkxShadowItem>());
    AddChainItem(std::make_unique<TkxGlowItem>());
    AddChainItem(std::make_unique<TkxReflectionItem>());
}

TkxLookItem* TkxLook::AddChainItem(std::unique_ptr<TkxLookItem> item)
{
    Connect(*item);
    FStyles.push_back(std::move(item));
    emit ItemsChanged();
    emit Changed();
    return FStyles.back().get();
}

TkxLookItem* TkxLook::AddWatermark(std::unique_ptr<TkxLookItem> item)
{
    Connect(*item);
    FWatermarks.push_back(std::move(item));
    emit ItemsChanged();
    emit Changed();
    return FWatermarks.back().get();
}

void TkxLook::RemoveWatermark(TkxLookItem* item)
{
    const auto it = std::find_if(FWatermarks.begin(), FWatermarks.end(),
                                 [item](const auto& w) { return w.get() == item; });
    if (it == FWatermarks.end())
        return;
    FWatermarks.erase(it);
    emit ItemsChanged();
    emit Changed();
}

void TkxLook::Clear()
{
    ++FLoading; // the styles switching off are one change, not eight
    for (const auto& style : FStyles) {
        if (style->HasEye())
            style->SetActive(false);
    }
    --FLoading;
    FLoadChanged = false;
    FWatermarks.clear();
    emit ItemsChanged();
    emit Changed();
}

// ---- Look files ------------------------------------------------------------------------------

QByteArray TkxLook::ExtensionBlock(const TkxExtensionRecords& records)
{
    QBuffer recordBuffer;
    recordBuffer.open(QIODevice::WriteOnly);
    TkxValueWriter values(recordBuffer);
    values.WriteInteger(static_cast<std::int32_t>(records.size()));
    for (const TkxExtensionRecord& record : records) {
        values.WriteString(record.Key);
        values.WriteBinary(record.Payload);
    }
    const QByteArray recordBytes = recordBuffer.data();

    QBuffer block;
    block.open(QIODevice::WriteOnly);
    TkxValueWriter writer(block);
    writer.WriteString(kExtensionMarker);
    writer.WriteInteger(kExtensionVersion);
    writer.WriteBinary(recordBytes);
    writer.WriteBytes(LittleEndian32(Crc32(recordBytes)));
    return block.data();
}

QByteArray TkxLook::Bytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteLook(buffer, FStyles, FWatermarks);
    return buffer.data();
}

TkxStatus TkxLook::Save(const QString& path) const
{
    // Written beside the target and renamed into place: a failed save (a full disk, a picture
    // that cannot be encoded) leaves the file the user had as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return TkxStatus::Failed(
            Named(path, tr("cannot create the file (%1)").arg(file.errorString())));
    // The writer throws; nothing of that leaves the library.
    try {
        WriteLook(file, FStyles, FWatermarks);
    } catch (const TkxStreamError& e) {
        file.cancelWriting();
        return TkxStatus::Failed(Named(path, e.Message()));
    } catch (const std::exception& e) {
        file.cancelWriting();
        return TkxStatus::Failed(QString::fromUtf8(e.what()));
    }
    if (!file.commit())
        return TkxStatus::Failed(
            Named(path, tr("cannot write the file (%1)").arg(file.errorString())));
    return TkxStatus::Done();
}

TkxLookLoadResult TkxLook::Load(const QString& path)
{
    // Only a regular file, and never more than a look can be: a FIFO, a device such as
    // /dev/zero or a file that keeps growing would otherwise hold the program or its memory.
    const TkxResult<QByteArray> bytes = stampora::ReadRegularFile(path, kMaxLookFileBytes);
    if (!bytes) {
        TkxLookLoadResult result;
        result.Complete = false;
        result.Error = Named(path, tr("cannot read the look file (%1)").arg(bytes.Reason()));
        return result;
    }
    return LoadBytes(bytes.Value(), path);
}

TkxLookLoadResult TkxLook::LoadBytes(const QByteArray& bytes, const QString& name)
{
    TkxLookLoadResult result;
    ++FLoading; // changes are collected: one notice at the end
    FLoadChanged = false;
    const std::size_t watermarksBefore = FWatermarks.size();
    TkxValueReader reader(bytes);
    const auto fail = [&](const QString& reason, qint64 offset) {
        result.Complete = false;
        // A record that failed part-way may have applied some of its values: the look has
        // changed as far as anyone showing it can tell.
        FLoadChanged = true;
        result.Error = Named(name, tr("%1 (at byte %2)").arg(reason, QString::number(offset)));
    };
    try {
        // Every look starts with the number of its style records: a file that does not (a
        // picture given by mistake, an empty file) is no look at all.
        const std::int32_t styleCount = [&]() -> std::int32_t {
            try {
                return reader.ReadInteger();
            } catch (const TkxStreamError&) {
                return -1;
            }
        }();
        if (styleCount < 0)
            reader.Fail(tr("not a look file"), 0);
        for (std::int32_t i = 0; i < styleCount; ++i) {
            if (std::size_t(i) >= FStyles.size())
                reader.Fail(tr("the file holds more style records than there are styles"));
            FStyles[std::size_t(i)]->LoadFrom(reader);
            ++result.StylesLoaded;
        }
        const std::int32_t watermarkCount = reader.ReadInteger();
        for (std::int32_t i = 0; i < watermarkCount; ++i) {
            const qsizetype at = reader.Position();
            const QString className = QString::fromLatin1(reader.ReadString());
            std::unique_ptr<TkxLookItem> item = CreateItemOfClass(className);
            // Only watermark kinds (the items without an eye) belong in this section.
            if (!item || item->HasEye())
                reader.Fail(tr("\"%1\" is not a kind of watermark").arg(className), at);
            Connect(*item);
            FWatermarks.push_back(std::move(item));
            ++result.WatermarksLoaded;
            FWatermarks.back()->LoadFrom(reader); // a partly read one stays, as read
        }
        LoadExtensions(reader, watermarksBefore, result);
    } catch (const TkxStreamError& e) {
        fail(e.Message(), e.Offset());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()), reader.Position());
    }
    --FLoading;
    const bool appended = FWatermarks.size() != watermarksBefore;
    if (appended)
        emit ItemsChanged();
    if (FLoadChanged || appended)
        emit Changed();
    FLoadChanged = false;
    return result;
}

TkxLookItem* TkxLook::ExtensionTarget(const QByteArray& key, std::size_t firstWatermark,
                                      int watermarksLoaded, QByteArray& field,
                                      TkxValueReader& reader, qsizetype at) const
{
    const qsizetype dot = key.indexOf('.');
    if (dot < 0)
        return nullptr;
    const QByteArray owner = key.left(dot);
    if (owner == "watermark") {
        const qsizetype second = key.indexOf('.', dot + 1);
        if (second < 0)
            return nullptr;
        bool ok = false;
        const int index = key.mid(dot + 1, second - dot - 1).toInt(&ok);
        if (!ok || index < 0 || index >= watermarksLoaded)
            reader.Fail(tr("the extension block names watermark %1, which the file does not hold")
                            .arg(QString::fromLatin1(key.mid(dot + 1, second - dot - 1))),
                        at);
        field = key.mid(second + 1);
        return FWatermarks[firstWatermark + std::size_t(index)].get();
    }
    for (const auto& style : FStyles) {
        if (style->ClassName().toLatin1() == owner) {
            field = key.mid(dot + 1);
            return style.get();
        }
    }
    return nullptr;
}

void TkxLook::LoadExtensions(TkxValueReader& reader, std::size_t firstWatermark,
                             TkxLookLoadResult& result)
{
    if (reader.AtEnd())
        return;
    const qsizetype blockAt = reader.Position();
    const auto noBlock = [&reader, blockAt]() {
        reader.Fail(tr("the file goes on after its last watermark with data that is no extension "
                       "block"),
                    blockAt);
    };
    // A file that ends inside the marker is a block cut short, not something else that follows.
    const QByteArray opening = BlockOpening();
    const qsizetype left = reader.Size() - blockAt;
    if (left < opening.size()) {
        if (opening.startsWith(reader.ReadBytes(left)))
            reader.Fail(kxStreamMessage::Text(kxStreamMessage::EndOfData), reader.Size());
        noBlock();
    }
    QByteArray marker;
    try {
        marker = reader.ReadString();
    } catch (const TkxStreamError&) {
        noBlock();
    }
    if (marker != kExtensionMarker)
        noBlock();

    const qsizetype versionAt = reader.Position();
    const std::int32_t version = reader.ReadInteger();
    if (version == kUncheckedExtensionVersion) {
        // Nothing tells a cut or damaged version 1 block from a whole one but its framing: the
        // records are read as they come.
        LoadExtensionRecords(reader, 0, firstWatermark, result);
    } else if (version == kExtensionVersion) {
        // The payload's bytes start after its tag and its 4-byte length.
        const qsizetype recordsAt = reader.Position() + 5;
        const QByteArray records = reader.ReadBinary();
        const qsizetype checkAt = reader.Position();
        const QByteArray check = reader.ReadBytes(kCheckBytes);
        // Checked before any record is applied: a damaged block changes nothing.
        if (check != LittleEndian32(Crc32(records)))
            reader.Fail(tr("the extension block is damaged: its records do not match their "
                           "check value"),
                        checkAt);
        TkxValueReader values(records);
        LoadExtensionRecords(values, recordsAt, firstWatermark, result);
        if (!values.AtEnd())
            reader.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidFormat),
                        recordsAt + values.Position());
    } else {
        // A later version may frame its records differently: guessing could misread them.
        reader.Fail(tr("the extension block is of version %1; this program reads version %2")
                        .arg(version)
                        .arg(kExtensionVersion),
                    versionAt);
    }
    if (!reader.AtEnd())
        reader.Fail(tr("the file goes on after its extension block"));
}

void TkxLook::LoadExtensionRecords(TkxValueReader& values, qsizetype base,
                                   std::size_t firstWatermark, TkxLookLoadResult& result)
{
    try {
        const qsizetype countAt = values.Position();
        const std::int32_t count = values.ReadInteger();
        if (count < 0)
            values.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), countAt);
        for (std::int32_t i = 0; i < count; ++i) {
            const qsizetype keyAt = values.Position();
            const QByteArray key = values.ReadString();
            // The payload's bytes start after its tag and its 4-byte length.
            const qsizetype payloadAt = values.Position() + 5;
            const QByteArray payload = values.ReadBinary();
            QByteArray field;
            TkxLookItem* item =
                ExtensionTarget(key, firstWatermark, result.WatermarksLoaded, field, values, keyAt);
            if (!item)
                continue; // a key of a later version: skipped
            TkxValueReader payloadValues(payload);
            try {
                // An unknown field is skipped the same way.
                if (item->LoadExtension(field, payloadValues))
                    ++result.ExtensionsLoaded;
            } catch (const TkxStreamError& e) {
                throw TkxStreamError(e.Message(), payloadAt + e.Offset());
            }
        }
    } catch (const TkxStreamError& e) {
        throw TkxStreamError(e.Message(), base + e.Offset());
    }
}
