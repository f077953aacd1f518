// One run of the credits as every front end makes it. See session.h.
#include "session/session.h"

#include "session/program.h"

namespace frontend {

int run_session(pc::machine& m, const std::vector<key_event>& keys,
                const std::function<void(const std::string&)>& report) {
    for (const key_event& key : keys) m.key_at(key.time_ns, key.scan_code);
    try {
        return start_program(m);
    } catch (const program_fault& fault) {
        report(std::string("the program faulted: ") + fault.what());
        return status_program_fault;
    } catch (const pc::machine_error& fault) {
        report(std::string("machine error: ") + fault.what());
        return status_machine_error;
    }
}

}  // namespace frontend
