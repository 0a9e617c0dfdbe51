// Data-parallel loops inside one call: a picture's rows or pixels split into parts that run at
// once and are all done when the call returns. Nothing here outlives the call, so the parts may
// use the caller's locals.
//
// Thread affinity: any thread.
#pragma once

#include <functional>

namespace stampora {

// Runs part(0) … part(parts − 1) at once: part 0 on the calling thread, each other on a thread
// of its own (one the system will not give runs on the calling thread after part 0). Returns
// when every part has ended; the first exception a part threw is then thrown here.
void RunParts(int parts, const std::function<void(int)>& part);

} // namespace stampora
