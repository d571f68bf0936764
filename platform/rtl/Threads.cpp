/*
 * Calls setpriority on the calling thread's id inside a thread_local initializer, hence once per
 * thread.
 */
#include "Threads.h"

#include <sys/resource.h>
#include <unistd.h>

namespace tarvelo {

void LowerWorkerPriority() {
    static thread_local const bool lowered =
        (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10), true);
    (void)lowered;
}

}  // namespace tarvelo
