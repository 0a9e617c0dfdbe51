// Data handed from one thread to another through Qt: a queued call, a task of a thread pool.
// Qt orders these hand-offs with locks of its own (futexes) that
// ThreadSanitizer cannot see, so that every one of them would look like a data race, and a
// suppression wide enough to hide them would hide real races as well. The hand-offs are told to
// the sanitizer where they happen instead: HandOffRelease where the data leaves its thread,
// HandOffAcquire with the same token where it arrives. In other builds both are nothing.
//
// Thread affinity: any thread.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define STAMPORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STAMPORA_TSAN 1
#endif
#endif

#if defined(STAMPORA_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace stampora {

inline void HandOffRelease([[maybe_unused]] const void* token)
{
#if defined(STAMPORA_TSAN)
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void HandOffAcquire([[maybe_unused]] const void* token)
{
#if defined(STAMPORA_TSAN)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// Calls work on context's thread, from its event loop, with everything the calling thread did
// before visible to it: QMetaObject::invokeMethod with a queued connection, the hand-off told.
template <typename Work> void PostTo(QObject* context, Work&& work)
{
    HandOffRelease(context);
    QMetaObject::invokeMethod(
        context,
        [context, work = std::forward<Work>(work)]() mutable {
            HandOffAcquire(context);
            work();
        },
        Qt::QueuedConnection);
}

} // namespace stampora
