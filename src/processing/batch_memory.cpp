#include "batch_memory.h"

#include "style_items.h"

#include <QFile>

#include <sys/resource.h>

#include <algorithm>

namespace {

// A number a system file holds ("12345", "max"); -1 when there is none.
qint64 ReadNumber(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 value = file.readLine(64).trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

// A field of a /proc file in kB ("MemAvailable:", "VmSize:"), in bytes; -1 when there is none.
qint64 ReadKilobytesField(const char* path, const QByteArray& field)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 DefaultMemoryBudget()
{
    qint64 available = ReadKilobytesField("/proc/meminfo", "MemAvailable:");
    const auto lower = [&](qint64 bound) {
        if (bound > 0 && (available < 0 || bound < available))
            available = bound;
    };
    // A container's limit is the machine a server's run really has.
    const qint64 limit = ReadNumber("/sys/fs/cgroup/memory.max");
    if (limit > 0)
        lower(limit - std::max<qint64>(0, ReadNumber("/sys/fs/cgroup/memory.current")));
    // A limit on the address space (ulimit -v) counts what the program has mapped already.
    struct rlimit space;
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const qint64 mapped =
            std::max<qint64>(0, ReadKilobytesField("/proc/self/status", "VmSize:"));
        // Half of what is left: each worker's allocator and stack, and the encoders' buffers
        // made for the worst case, reserve address space that the pictures' sizes do not show.
        lower(std::max<qint64>(1, (qint64(space.rlim_cur) - mapped) / 2));
    }
    constexpr qint64 kFloor = 256LL << 20;
    if (available < 0)
        return 4LL << 30; // a system that says nothing: what a small machine has
    return std::max(kFloor, available / 4 * 3);
}

qint64 EstimateRenderBytes(TkxPoint stored, const TkxItemList& styles)
{
    const double source = std::max(0.0, double(stored.X)) * std::max(0.0, double(stored.Y));
    double work = source;
    bool resized = false;
    int around = 0;
    for (const auto& style : styles) {
        if (!style->Active())
            continue;
        if (const auto* resize = dynamic_cast<const TkxResizeItem*>(style.get())) {
            // The box of a fit does not know which way the picture will be turned.
            const TkxPoint a = resize->ResultSize(stored);
            const TkxPoint b = resize->ResultSize({stored.Y, stored.X});
            work = std::max(double(a.X) * double(a.Y), double(b.X) * double(b.Y));
            resized = true;
        } else if (dynamic_cast<const TkxBevelItem*>(style.get()) ||
                   dynamic_cast<const TkxShadowItem*>(style.get()) ||
                   dynamic_cast<const TkxGlowItem*>(style.get()) ||
                   dynamic_cast<const TkxReflectionItem*>(style.get())) {
            ++around;
        }
    }
    const double pixels = source + (resized ? work : 0) + 2.0 * around * work;
    // The encoder's buffer is made for the worst case of its format, about 2 bytes a pixel.
    return qint64(std::min(4.0 * pixels + 2.0 * work, 1e18));
}
