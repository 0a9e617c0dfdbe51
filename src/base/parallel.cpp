#include "parallel.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace stampora {

void RunParts(int parts, const std::function<void(int)>& part)
{
    std::mutex lock;
    std::exception_ptr first;
    // An exception must not leave a thread (that ends the program) nor this call while threads
    // still run: each part's is kept, the first one thrown after all have ended.
    const auto guarded = [&](int i) {
        try {
            part(i);
        } catch (...) {
            const std::lock_guard hold(lock);
            if (!first)
                first = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<int> here;
    for (int i = 1; i < parts; ++i) {
        try {
            threads.emplace_back(guarded, i);
        } catch (const std::system_error&) {
            here.push_back(i); // no thread to be had: done on this one
        }
    }
    if (parts > 0)
        guarded(0);
    for (const int i : here)
        guarded(i);
    for (std::thread& thread : threads)
        thread.join();
    if (first)
        std::rethrow_exception(first);
}

} // namespace stampora
