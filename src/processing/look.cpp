#include "look.h"

#include "file_system.h"
#include "kx_stream.h"
#include "style_items.h"
#include "watermarks.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace {

// Far above any real look (a picture watermark holds its picture twice over as UTF-16), far
// below what would hurt to hold in memory.
constexpr qint64 kMaxLookFileBytes = 256LL * 1024 * 1024;

QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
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

void TkxLook::Connect(TkxActionItem& item)
{
    item.OnChange = [this](TkxActionItem*) {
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

TkxActionItem* TkxLook::AddChainItem(std::unique_ptr<TkxActionItem> item)
{
    Connect(*item);
    FStyles.push_back(std::move(item));
    emit ItemsChanged();
    emit Changed();
    return FStyles.back().get();
}

TkxActionItem* TkxLook::AddWatermark(std::unique_ptr<TkxActionItem> item)
{
    Connect(*item);
    FWatermarks.push_back(std::move(item));
    emit ItemsChanged();
    emit Changed();
    return FWatermarks.back().get();
}

void TkxLook::RemoveWatermark(TkxActionItem* item)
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

QByteArray TkxLook::Bytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteLook(buffer, FStyles, FWatermarks);
    return buffer.data();
}

void TkxLook::Save(const QString& path) const
{
    // Written beside the target and renamed into place: a failed save (a full disk, a picture
    // that cannot be encoded) leaves the file the user had as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            Named(path, QStringLiteral("cannot create the file (%1)").arg(file.errorString()))
                .toStdString());
    try {
        WriteLook(file, FStyles, FWatermarks);
    } catch (const TkxStreamError& e) {
        file.cancelWriting();
        throw std::runtime_error(Named(path, e.Message()).toStdString());
    }
    if (!file.commit())
        throw std::runtime_error(
            Named(path, QStringLiteral("cannot write the file (%1)").arg(file.errorString()))
                .toStdString());
}

TkxLookLoadResult TkxLook::Load(const QString& path)
{
    // Only a regular file, and never more than a look can be: a FIFO, a device such as
    // /dev/zero or a file that keeps growing would otherwise hold the program or its memory.
    QByteArray bytes;
    QString reason;
    if (!stampora::ReadRegularFile(path, kMaxLookFileBytes, bytes, &reason)) {
        TkxLookLoadResult result;
        result.Complete = false;
        result.Error = Named(path, QStringLiteral("cannot read the look file (%1)").arg(reason));
        return result;
    }
    return LoadBytes(bytes, path);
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
        result.Error = Named(name, QStringLiteral("%1 (at byte %2)").arg(reason).arg(offset));
    };
    try {
        const std::int32_t styleCount = reader.ReadInteger();
        for (std::int32_t i = 0; i < styleCount; ++i) {
            if (std::size_t(i) >= FStyles.size())
                reader.Fail(
                    QStringLiteral("the file holds more style records than there are styles"));
            FStyles[std::size_t(i)]->LoadFrom(reader);
            ++result.StylesLoaded;
        }
        const std::int32_t watermarkCount = reader.ReadInteger();
        for (std::int32_t i = 0; i < watermarkCount; ++i) {
            const qsizetype at = reader.Position();
            const QString className = QString::fromLatin1(reader.ReadString());
            std::unique_ptr<TkxActionItem> item = CreateItemOfClass(className);
            // Only watermark kinds (the items without an eye) belong in this section.
            if (!item || item->HasEye())
                reader.Fail(QStringLiteral("\"%1\" is not a kind of watermark").arg(className), at);
            Connect(*item);
            FWatermarks.push_back(std::move(item));
            ++result.WatermarksLoaded;
            FWatermarks.back()->LoadFrom(reader); // a partly read one stays, as read
        }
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
