// The emulated PC: owns the clock, the port bus and every device, delivers
// interrupts, and hands each displayed picture to the attached sinks.
// Single-threaded and deterministic: virtual time advances only through bus
// accesses and idle(); host computation costs no virtual time.
#ifndef PC_MACHINE_H
#define PC_MACHINE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// What one bus access costs in virtual time. The default is a typical 16-bit
// ISA VGA.
struct bus_profile {
    uint32_t port_ns = 1000;         // one IN or OUT (a word OUT counts once)
    uint32_t video_write_ns = 500;   // one byte or word write to A000h
    uint32_t video_read_ns = 1000;   // one byte read from A000h
};

enum class cpu_model { i8086, i286, i386 };
enum class video_adapter { vga, ega };

struct machine_options {
    cpu_model cpu = cpu_model::i386;
    video_adapter video = video_adapter::vga;
    uint32_t memory_bytes = 65536;   // program heap; the front end sets what the DOS program's heap has
    std::string directory = ".";     // the DOS current directory
    bus_profile bus;
    uint64_t power_off_ns = 0;       // 0 = never
};

// One displayed picture, taken at the start of vertical sync.
struct picture {
    static constexpr int width = 320;
    static constexpr int height = 200;
    uint64_t time_ns = 0;                    // virtual time of the vertical sync
    uint64_t number = 0;                     // 1 for the first vertical sync
    uint8_t pixels[width * height] = {};     // colour indices
    uint8_t dac[256 * 3] = {};               // 6-bit r, g, b of every colour
};

// Thrown out of the program when it ends (status 0..255) or when the machine
// powers off at power_off_ns (status 3).
struct program_end {
    int status;
};

// The machine. Devices are public members (plain state structs declared in
// their own headers, one per file) so that tests can drive ports and check
// named state. The members below are the interface the front end relies on.
class machine {
public:
    explicit machine(const machine_options& options = machine_options());
    ~machine();
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    // The machine the hw/ backend forwards to. Constructing a machine makes
    // it current; destroying the current machine clears it.
    static machine* current();
    void make_current();

    const machine_options& options() const;
    uint64_t now_ns() const;

    // Sinks receive every displayed picture at the start of vertical sync.
    void add_sink(std::function<void(const picture&)> sink);

    // A keyboard byte (scan code set 1) that arrives at the keyboard
    // controller at the given virtual time (now if in the past).
    void key_at(uint64_t time_ns, uint8_t scan_code);

    // Where the program's standard output goes; stdout by default.
    void set_console(std::function<void(const char* text, std::size_t length)> console);

    // Called by idle() before virtual time jumps from `from_ns` to `to_ns`;
    // the window uses it to sleep until the wall clock catches up.
    void set_idle_hook(std::function<void(uint64_t from_ns, uint64_t to_ns)> hook);
};

// Makes the machine current, runs `program` on it (normally
// rt::start_program(program_main)) and returns its exit status: the program's
// own, or 3 when the machine powered off at power_off_ns.
int run_program(machine& m, const std::function<void()>& program);

}  // namespace pc

#endif
