// TkxLook: what a look file holds and what a render applies: the style chain (the eight styles
// in their fixed order: Background, Resize, Mask, Shape, Bevel, Shadow, Glow, Reflection) and
// the watermark list, with reading and writing look files.
//
// The window edits one look through its settings panels and renders previews of it (TkxProcessor);
// the batch command and the benches build one from a look file and the command line and hand
// its items to the generator. A render never touches the look's own items: it takes clones when
// it starts (CloneItems), so a look may change at any time, a render running or not.
//
// A look file is a plain sequence of tagged values (stream.h): the number of style records,
// one record per style in chain order, the number of watermarks, and per watermark its class
// name and its record. Settings the records have no room for (the Resize modes, the sizes of
// styles and watermarks in percent) follow in an extension block, written only when a look
// uses one of them, so that every other look stays byte for byte what it always was (the
// untouched look is 395 bytes):
//   the string "Stampora look extensions", the integer 2 (the block's version), the records as
//   one binary value, and the CRC-32 of that value's bytes (the common one: reflected
//   polynomial 0xEDB88320, start and final XOR 0xFFFFFFFF) as four bytes, little-endian, with
//   no tag. The records value holds the number of records, and per record a string key and a
//   binary payload of tagged values.
// The binary value's length and the check make the block know that it is whole: a file cut
// anywhere inside it, or with a damaged byte in it, fails to load with the offset, and none of
// its records is applied. Version 1, written before the block had its check, holds the number
// of records and the records themselves right after the version; it is still read, records as
// they come.
// A key is "<style class>.<setting>" ("TkxResizeItem.mode", "TkxShadowItem.softness-percent")
// or "watermark.<position in the file's list>.<setting>" ("watermark.0.size-percent"); keys
// this program does not know are skipped, so a later one may add settings that this one passes
// over. A reader of the records alone never looks past the last watermark. After the last
// watermark comes the block or the end of the file, and after the block the end of the file:
// other bytes there (a block cut inside its marker, a file padded with zeros) are a fault, not
// something to pass over.
//
// Thread affinity: the thread that owns it (the main thread in the window).
#pragma once

#include "look_item.h"
#include "status.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// How loading a look file went: everything read before a fault stays applied.
struct TkxLookLoadResult {
    bool Complete = true;
    QString Error; // the file, the reason and the byte offset when not complete
    int StylesLoaded = 0;
    int WatermarksLoaded = 0;
    int ExtensionsLoaded = 0; // records of the extension block read (skipped keys not counted)
};

class TkxLook : public QObject {
    Q_OBJECT
public:
    // An empty look (no styles, no watermarks); the item classes are registered for look files.
    explicit TkxLook(QObject* parent = nullptr);
    ~TkxLook() override;

    // ---- The chain -----------------------------------------------------------------------------
    // Background, Resize, Mask, Shape, Bevel, Shadow, Glow, Reflection, all off. Once.
    void BuildDefaultChain();
    // Appends a style.
    TkxLookItem* AddChainItem(std::unique_ptr<TkxLookItem> item);
    // Appends a watermark.
    TkxLookItem* AddWatermark(std::unique_ptr<TkxLookItem> item);
    // Removes (destroys) a watermark of this look.
    void RemoveWatermark(TkxLookItem* item);
    // "Clear" beside the tabs: every style off, every watermark gone.
    void Clear();
    const TkxItemList& Styles() const { return FStyles; }
    const TkxItemList& Watermarks() const { return FWatermarks; }

    // ---- Look files ----------------------------------------------------------------------------
    // Writes the style records by position and the watermarks by class name, to a temporary
    // file renamed into place. Failed with a reason that names the file; the file the user had
    // is then untouched.
    TkxStatus Save(const QString& path) const;
    // The same records in memory (as written to a file).
    QByteArray Bytes() const;
    // Reads a look file (only a regular file, at most 256 MB) into the styles in place and
    // appends its watermarks. A fault (a damaged or truncated file, a class that is not
    // registered, more style records than styles, bytes after the look that are no extension
    // block) stops loading there: what was read before stays, and the result says why. Changed is
    // emitted once at the end when anything changed.
    TkxLookLoadResult Load(const QString& path);
    TkxLookLoadResult LoadBytes(const QByteArray& bytes, const QString& name);
    // The extension block that carries records, as a look file has it after its last
    // watermark (public so that tests can make blocks of keys no item writes).
    static QByteArray ExtensionBlock(const TkxExtensionRecords& records);

signals:
    // A setting of an item changed (an item's Changed), or an item was switched on or off.
    void Changed();
    // An item was added or removed; Changed follows.
    void ItemsChanged();

private:
    void Connect(TkxLookItem& item);
    // Reads the extension block, when one follows the watermarks, and checks that nothing else
    // does; throws TkxStreamError.
    void LoadExtensions(TkxValueReader& reader, std::size_t firstWatermark,
                        TkxLookLoadResult& result);
    // Reads the number of records and the records from values and applies them; a fault is
    // thrown at its offset in the file, values starting at byte base.
    void LoadExtensionRecords(TkxValueReader& values, qsizetype base, std::size_t firstWatermark,
                              TkxLookLoadResult& result);
    // The item a key of the block is for (its setting in field); null for an owner this
    // program does not know. A watermark position the file does not hold fails the reader.
    TkxLookItem* ExtensionTarget(const QByteArray& key, std::size_t firstWatermark,
                                 int watermarksLoaded, QByteArray& field, TkxValueReader& reader,
                                 qsizetype at) const;
    void ItemChanged();

    TkxItemList FStyles;
    TkxItemList FWatermarks;
    int FLoading = 0; // while a look file loads (or the chain is cleared), changes are collected
    bool FLoadChanged = false;
};
