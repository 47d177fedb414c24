// A signal that ends the tool while an output is written removes its temporary file first:
// the handler, the signals it takes over, and the block around making the file.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace kworender::io {

// From here until disarm_removal, a signal that ends the tool removes temporary, and created
// (the file made through a link for the output) while it is still empty, then ends the tool as
// the signal would. On POSIX both are names in the folder open on folder; on Windows temporary
// is a path, and only SIGINT and SIGTERM stop a process (folder and created are unused).
void arm_removal(int folder, const char* temporary, const char* created);
void disarm_removal();

#ifndef _WIN32
// Signals stay blocked while the temporary file is created and armed for removal, so that
// none can come between the two.
class BlockedSignals {
  public:
    BlockedSignals();
    ~BlockedSignals();
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

  private:
    sigset_t previous_;
};
#endif

} // namespace kworender::io
