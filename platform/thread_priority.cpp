#include "platform/thread_priority.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace bw {

void RunThisThreadInTheBackground() {
#if defined(__linux__)
    // Batch scheduling takes away the wake-up preemption that would otherwise stop the frame
    // loop on its own core for as long as the thread's work takes. Linux applies it to this
    // thread alone.
    sched_param none{};
    sched_setscheduler(0, SCHED_BATCH, &none);
#endif
}

}  // namespace bw
