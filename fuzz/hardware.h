// The virtual hardware of a fuzz target, in a process of its own.
//
// libFuzzer counts every allocation of the process while an input runs and
// looks for a leak (a slow scan of the whole heap) whenever the counts do not
// match. The virtual devices answer on threads of their own, which allocate
// and free on their own time, so in the same process nearly every input
// would look like a leak. In a process of their own they cannot: the target
// starts its own executable again as the hardware process, which builds the
// device root (without the keypad, which the target sends on itself) and
// serves it until the target's process ends, however it ends; then it stops
// the devices and removes the tree. (A plain fork would copy the fuzzer's
// threads' locks, and now and then hang in the child.)
#pragma once

#include <string>

#include "sim/device_root.h"

namespace fuzz {

// Starts the hardware (once per process; later calls return the same root)
// and points UISVR_ROOT at it. In the hardware process itself this call
// serves the hardware and never returns, so a target calls it before it sets
// up anything else. `options.dir` and `options.keypad` are ignored: the root
// is a fresh directory in scratch_dir(), without a keypad. The devices keep
// no request records, so the hardware's memory stays flat.
const std::string &start_hardware(sim::DeviceRootOptions options);

// Where the targets keep their files: /dev/shm (memory) where there is one,
// else /tmp. Every input writes a file, and a disk would set the pace.
std::string scratch_dir();

// Whether this process runs inputs: not so the coordinator of -fork or
// -jobs, which only starts the processes that do. A target sets up in
// LLVMFuzzerInitialize when it does, so that the set-up (which can take a
// while on a busy machine) is not timed as part of the first input.
bool runs_inputs(int argc, char **argv);

}  // namespace fuzz
