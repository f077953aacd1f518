// SIGINT, SIGTERM and SIGHUP end a run of credits cleanly, at the point they
// arrive: the handler only notes the signal, and the run looks at the note
// at every picture and every wait of the machine, where it ends the program
// as a power-off does. So the recording is finished, with every picture up
// to then, and written whole.
#ifndef HOST_STOP_SIGNALS_H
#define HOST_STOP_SIGNALS_H

#include <string>

namespace host {

// Installs the handler of the three signals, but of one that is ignored, as
// nohup leaves SIGHUP: that one stays ignored.
void catch_stop_signals();

// The first of them that arrived, or 0.
int stop_signal();

// Its name ("SIGINT"), for the message that the run ended.
std::string stop_signal_name(int signal);

// Throws pc::program_end{128 + signal}, the status a shell shows for a
// process the signal ended, once one of the signals arrived.
void stop_if_signalled();

}  // namespace host

#endif
