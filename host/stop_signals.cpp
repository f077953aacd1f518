// Signals that end a run cleanly. See stop_signals.h.
#include "host/stop_signals.h"

#include <signal.h>

#include "hw/pc/machine_types.h"

namespace host {

namespace {

volatile sig_atomic_t arrived = 0;

// Async-signal-safe: it only notes the first signal.
void note(int signal) {
    if (!arrived) arrived = signal;
}

}  // namespace

void catch_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Ignored when the program started (nohup, a background job of a
        // shell without job control): it stays ignored.
        struct sigaction inherited;
        if (sigaction(signal, nullptr, &inherited) == 0 && !(inherited.sa_flags & SA_SIGINFO) &&
            inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int stop_signal() { return arrived; }

std::string stop_signal_name(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
    }
}

void stop_if_signalled() {
    if (arrived) throw pc::program_end{128 + arrived};
}

}  // namespace host
