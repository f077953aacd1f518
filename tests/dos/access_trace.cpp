// Traces of a program's accesses on both targets: see access_trace.h.
//
// On Linux the program's calls of hw.h reach the wrappers below (its link
// renames them: --wrap=SYMBOL sends every call of SYMBOL to __wrap_SYMBOL,
// which this executable exports; __real_SYMBOL is the original). A wrapper notes the access and calls
// the original; an interrupt handler that the machine runs during that call
// calls hw.h again, one level down, and is not noted.
#include "access_trace.h"

#include <cstdio>

#include "session/program.h"
#include "std/ports.h"

namespace access_trace {

namespace {

using x86::access;
using x86::access_kind;

// The CMOS index and data ports: the DOS program's switch of the segment
// limits masks the NMI there, which the Linux program has no need of.
const uint16_t CMOS_INDEX = 0x70;
const uint16_t CMOS_DATA = 0x71;

// Folds the main line's accesses into one hash per frame.
class recorder {
public:
    explicit recorder(int64_t keep) : keep_(keep) {}

    void note(access_kind kind, uint16_t address, uint16_t value) {
        if (kind == access_kind::port_in && address == INPUT_STATUS_1) return;
        if (kind == access_kind::video_read) value = 0;  // what the window reads is the VGA's, not the program's
        const uint8_t bytes[5] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(address),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(value),
                                  static_cast<uint8_t>(value >> 8)};
        for (uint8_t byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001B3ull;
        if (static_cast<int64_t>(result.frames.size()) == keep_)
            result.kept.push_back(access{kind, address, value, false});
        if (kind == access_kind::port_out_word && address == CRTC_INDEX && (value & 0xFF) == CRTC_START_LOW)
            end_frame();
    }

    trace finish() {
        end_frame();
        return result;
    }

    trace result;

private:
    void end_frame() {
        result.frames.push_back(hash_);
        hash_ = 0xCBF29CE484222325ull;
    }

    int64_t keep_;
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

recorder* linux_recorder = nullptr;
int call_depth = 0;  // hw.h calls under way: above 1, an interrupt handler's

// Marks a wrapped call; only the outermost one belongs to the main line.
struct hw_call {
    hw_call() { ++call_depth; }
    ~hw_call() { --call_depth; }
    bool main_line() const { return call_depth == 1 && linux_recorder; }
};

}  // namespace

trace of_dos_program(const std::string& com, const pc::machine_options& options, int64_t keep) {
    recorder r(keep);
    x86::processor p(options, pc::dosbox_timing());
    p.machine().set_console([](void*, const char*, std::size_t) {}, nullptr);
    p.on_access = [&](const access& a, bool in_interrupt) {
        const bool cmos = a.kind != access_kind::video_read && a.kind != access_kind::video_write &&
                          a.kind != access_kind::video_write_word &&
                          (a.address == CMOS_INDEX || a.address == CMOS_DATA);
        // A byte that a copy (rep movsb) writes is what its read gave, the
        // VGA's: noted as 0, as the Linux program's copies note it.
        const bool copied = a.block_element && a.kind == access_kind::video_write;
        if (!in_interrupt && !cmos) r.note(a.kind, a.address, copied ? 0 : a.value);
    };
    const x86::outcome o = p.run(com);
    trace t = r.finish();
    t.status = o.exited ? o.status : -1;
    t.fault = o.fault;
    return t;
}

trace of_linux_program(const pc::machine_options& options, int (*program_main)(), int64_t keep) {
    recorder r(keep);
    pc::machine m(options);
    m.set_console([](void*, const char*, std::size_t) {}, nullptr);
    linux_recorder = &r;
    int status = -1;
    std::string fault;
    try {
        status = frontend::start_program(m, program_main);
    } catch (const std::exception& e) {
        fault = e.what();
    }
    linux_recorder = nullptr;
    trace t = r.finish();
    t.status = status;
    t.fault = fault;
    return t;
}

std::string describe(const access& a) {
    static const char* const names[] = {"port_in",    "port_out",    "port_out_word",
                                        "video_read", "video_write", "video_write_word"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %04Xh %04Xh", names[static_cast<int>(a.kind)], a.address, a.value);
    return text;
}

comparison compare(const std::string& com, const pc::machine_options& options, int (*program_main)()) {
    comparison c;
    c.on_dos = of_dos_program(com, options);
    c.on_pc = of_linux_program(options, program_main);
    std::size_t frame = 0;
    while (frame < c.on_dos.frames.size() && frame < c.on_pc.frames.size() &&
           c.on_dos.frames[frame] == c.on_pc.frames[frame])
        ++frame;
    if (frame == c.on_dos.frames.size() && frame == c.on_pc.frames.size()) return c;
    std::string& text = c.difference;
    text = "frame " + std::to_string(frame) + " differs (DOS " + std::to_string(c.on_dos.frames.size()) +
           " frames, Linux " + std::to_string(c.on_pc.frames.size()) + ")";
    const std::vector<access> a = of_dos_program(com, options, static_cast<int64_t>(frame)).kept;
    const std::vector<access> b = of_linux_program(options, program_main, static_cast<int64_t>(frame)).kept;
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && describe(a[at]) == describe(b[at])) ++at;
    text += "; access " + std::to_string(at) + " of " + std::to_string(a.size()) + " (DOS) and " +
            std::to_string(b.size()) + " (Linux):";
    for (std::size_t i = at > 3 ? at - 3 : 0; i < at + 4 && (i < a.size() || i < b.size()); ++i) {
        text += "\n  " + std::to_string(i) + ": DOS " + (i < a.size() ? describe(a[i]) : "-") + ", Linux " +
                (i < b.size() ? describe(b[i]) : "-");
    }
    return c;
}

}  // namespace access_trace

// The wrappers, under the linker's names for the hw.h functions.
using access_trace::linux_recorder;
using x86::access_kind;

extern "C" {

uint8_t __real__ZN2hw7in_byteEt(uint16_t port);
void __real__ZN2hw8out_byteEth(uint16_t port, uint8_t value);
void __real__ZN2hw8out_wordEtt(uint16_t port, uint16_t value);
uint8_t __real__ZN2hw10video_readEt(uint16_t offset);
void __real__ZN2hw11video_writeEth(uint16_t offset, uint8_t value);
void __real__ZN2hw16video_write_wordEtt(uint16_t offset, uint16_t value);
void __real__ZN2hw16video_fill_wordsEttt(uint16_t offset, uint16_t value, uint16_t count);
void __real__ZN2hw16video_copy_bytesEttt(uint16_t destination, uint16_t source, uint16_t count);
void __real__ZN2hw4idleEv();
void __real__ZN2hw17enable_interruptsEv();

uint8_t __wrap__ZN2hw7in_byteEt(uint16_t port) {
    access_trace::hw_call call;
    const uint8_t value = __real__ZN2hw7in_byteEt(port);
    if (call.main_line()) linux_recorder->note(access_kind::port_in, port, value);
    return value;
}

void __wrap__ZN2hw8out_byteEth(uint16_t port, uint8_t value) {
    access_trace::hw_call call;
    if (call.main_line()) linux_recorder->note(access_kind::port_out, port, value);
    __real__ZN2hw8out_byteEth(port, value);
}

void __wrap__ZN2hw8out_wordEtt(uint16_t port, uint16_t value) {
    access_trace::hw_call call;
    if (call.main_line()) linux_recorder->note(access_kind::port_out_word, port, value);
    __real__ZN2hw8out_wordEtt(port, value);
}

uint8_t __wrap__ZN2hw10video_readEt(uint16_t offset) {
    access_trace::hw_call call;
    if (call.main_line()) linux_recorder->note(access_kind::video_read, offset, 0);
    return __real__ZN2hw10video_readEt(offset);
}

void __wrap__ZN2hw11video_writeEth(uint16_t offset, uint8_t value) {
    access_trace::hw_call call;
    if (call.main_line()) linux_recorder->note(access_kind::video_write, offset, value);
    __real__ZN2hw11video_writeEth(offset, value);
}

void __wrap__ZN2hw16video_write_wordEtt(uint16_t offset, uint16_t value) {
    access_trace::hw_call call;
    if (call.main_line()) linux_recorder->note(access_kind::video_write_word, offset, value);
    __real__ZN2hw16video_write_wordEtt(offset, value);
}

// Block operations: one access per element, as `rep stosw` and `rep movsb`
// make them. A copied byte is what the read gave, which is the VGA's: noted
// as 0, like the reads.
void __wrap__ZN2hw16video_fill_wordsEttt(uint16_t offset, uint16_t value, uint16_t count) {
    access_trace::hw_call call;
    if (call.main_line()) {
        for (uint32_t i = 0; i < count; ++i)
            linux_recorder->note(access_kind::video_write_word, static_cast<uint16_t>(offset + 2 * i), value);
    }
    __real__ZN2hw16video_fill_wordsEttt(offset, value, count);
}

void __wrap__ZN2hw16video_copy_bytesEttt(uint16_t destination, uint16_t source, uint16_t count) {
    access_trace::hw_call call;
    if (call.main_line()) {
        for (uint32_t i = 0; i < count; ++i) {
            linux_recorder->note(access_kind::video_read, static_cast<uint16_t>(source + i), 0);
            linux_recorder->note(access_kind::video_write, static_cast<uint16_t>(destination + i), 0);
        }
    }
    __real__ZN2hw16video_copy_bytesEttt(destination, source, count);
}

void __wrap__ZN2hw4idleEv() {
    access_trace::hw_call call;
    __real__ZN2hw4idleEv();
}

void __wrap__ZN2hw17enable_interruptsEv() {
    access_trace::hw_call call;
    __real__ZN2hw17enable_interruptsEv();
}

}  // extern "C"
