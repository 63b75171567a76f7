/*
 * Counts the live coroutine frames and logs failures that no flow awaited.
 */
#include "engine/async/Task.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
std::size_t g_liveFrames = 0;
}

std::size_t LiveTaskFrames() { return g_liveFrames; }

// The sum is signed, so a delta of -1 takes a count of 3 to 2.
void Detail::CountTaskFrame(int delta) { g_liveFrames = static_cast<std::size_t>(static_cast<long long>(g_liveFrames) + delta); }

void Detail::ReportUnobservedFailure(const std::exception_ptr& error) {
    try {
        // Rethrowing gives access to the message inside the exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error("[Async] A flow failed and nobody awaited it: {}", e.what());
    } catch (...) {
        Log::Error("[Async] A flow failed and nobody awaited it: unknown exception");
    }
}

} // namespace Engine
