// The web page's side of the machine: runs the credits program on the
// emulated PC in the page's worker, keeps virtual time to the browser's
// clock, hands changed pictures to the page and takes its keys.
//
// The program busy-waits as it does on any PC; while the machine waits for
// the wall clock, emscripten_sleep (asyncify) returns to the browser, which
// then shows the picture drawn, delivers messages and runs timers. The
// page's worker calls:
//   web_run(keys, seconds, text, font)
//                            runs the program until it ends; async, gives
//                            the exit status (as the Linux program's); once
//                            in an instance of the module: each start is a
//                            new instance (page.html, web/program.cpp)
//   web_key_table()          the browser's keys (KeyboardEvent.code) with
//                            their make codes: "KeyA:30 KeyB:48 ..."
//   web_key(make, down, repeat)  a key pressed or released on the page
//   web_frame()              the newest picture as RGBA, or 0 if unchanged
//   web_stop()               ends the running program (a new font dropped)
//   web_write_dos(text, font)
//                            makes CREDITS.COM and the boot floppy with the
//                            text and font as web_run takes them, as credits
//                            --write-com and --write-disk do; gives "" or
//                            the fault (session/dos_media.h)
//   web_saved_file(disk), web_saved_size(disk)
//                            the bytes of CREDITS.COM (0) or the floppy (1)
// and learns through page_picture() that a new picture waits (and its
// virtual time), and through
// page_console() what the program writes on its standard output.
//
// A fault of the program ends the run as WebAssembly ends it: a trap (an
// access outside the module's memory, a division by zero, `unreachable`)
// leaves web_run as an exception, which the page's worker turns into the
// line "the program faulted: ..." (page.html). A null pointer is no trap:
// the module's memory begins at address 0. So the program's sources are
// compiled with the compiler's null checks (web/CMakeLists.txt), whose
// failure ends the run the same way at the access, with its source line;
// and the first 1024 bytes, where the linker puts nothing, are watched at
// every wait and picture of the machine, which finds the write through a
// null pointer that no check guards (an element of a null array) there.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "hw/pc/machine.h"
#include "session/keyboard.h"
#include "session/keys.h"
#include "session/pacer.h"
#ifdef PAGE_CREDITS_TEXT
#include "session/dos_media.h"
#include "session/program_text.h"
// The room CREDITS.COM has for its text, generated with the DOS build.
#include "CREDITS_text_room.h"
#endif
#include "session/seconds.h"
#include "session/session.h"
#include "util/colours.h"
#include "util/pixel_rows.h"

// Where the DOS program's heap starts, from its DOS build: defined with each
// program's page (web/page_heap.cpp.in), so that the rest of the page is
// built once for every program.
extern "C" const unsigned page_heap_start;

EM_JS(void, page_picture, (double seconds), { Module.onPicture(seconds); });
EM_JS(void, page_console, (const char* text, size_t length), { Module.onConsole(UTF8ToString(text, length)); });

// Leaves web_run with an exception that tells the page's worker the fault:
// its kind and its source line, or line 0 for a fault found when the
// program called the machine; the worker names the function from the
// exception's stack.
// clang-format off
EM_JS(void, page_program_fault, (const char* kind, const char* file, unsigned line), {
    var fault = new Error(UTF8ToString(kind));
    fault.programFault = {kind: UTF8ToString(kind), place: line ? UTF8ToString(file) + ':' + line : null};
    throw fault;
});

// The first address below 1024 that holds a byte other than 0, or -1.
EM_JS(int, page_null_page_written, (), {
    for (var address = 0; address < 1024; ++address)
        if (HEAPU8[address]) return address;
    return -1;
});
// clang-format on

// What the compiler's null check hands its handler (the sanitizers' ABI,
// version 1): where the check is and what kind of access it guards.
struct null_check_place {
    const char* file;
    uint32_t line;
    uint32_t column;
};

struct null_check {
    null_check_place place;
    const void* type;
    unsigned char log_alignment;
    unsigned char access;  // 0 a read, 1 a write, others a member's use, a reference's binding
};

extern "C" {

// The checks stop the program (-fno-sanitize-recover): the _abort handler;
// the other one serves a program built to go on, which the page's is not.
[[noreturn]] void __ubsan_handle_type_mismatch_v1_abort(const null_check* check, uintptr_t pointer) {
    const char* access = check->access == 0 ? "a read" : check->access == 1 ? "a write" : "an access";
    char kind[128];
    std::snprintf(kind, sizeof kind, "%s through a null pointer (address 0x%lx)", access,
                  static_cast<unsigned long>(pointer));
    page_program_fault(kind, check->place.file, check->place.line);
    __builtin_unreachable();
}

[[noreturn]] void __ubsan_handle_type_mismatch_v1(const null_check* check, uintptr_t pointer) {
    __ubsan_handle_type_mismatch_v1_abort(check, pointer);
}

}  // extern "C"

namespace {

// The DOS current directory; the page writes crystal.fnt there.
constexpr const char* dos_directory = "/dos";
#ifdef PAGE_CREDITS_TEXT
// Where the page writes a dropped text, under its own name.
constexpr const char* text_directory = "/text/";
// What web_write_dos made last, for the page to hand over: CREDITS.COM and
// credits.img.
std::string saved_com, saved_image;
#endif

// Without a sleep for this long the machine yields anyway, so that a page
// that falls behind the clock still draws and takes keys.
constexpr double longest_run_ms = 50;

// How far the machine may run ahead of the clock between new pictures:
// more than the two retraces (28.6 ms) the credits keep each picture.
constexpr uint64_t lead_ns = 40000000;

double wall_ms() { return emscripten_get_now(); }

// One run of the program on a fresh machine.
class page_run {
public:
    explicit page_run(pc::machine& m)
        : machine_(m),
          pacer_([] { return static_cast<uint64_t>(std::llround(wall_ms() * 1e6)); },
                 [this](uint64_t ns) { sleep(static_cast<int>((ns + 999999) / 1000000)); }) {
        // The machine sleeps until the time of a new picture, and shows it
        // then: the canvas takes it when the machine next sleeps. Otherwise
        // (unchanged pictures, idle waits) it may run ahead of the clock by
        // lead_ns, which spans the unchanged pictures between two new ones,
        // so that it wakes once a new picture rather than at every retrace.
        m.set_picture_sink(show, this);
        m.set_idle_hook(wait, this);
        m.set_console([](void*, const char* text, std::size_t length) { page_console(text, length); }, nullptr);
        set_palette();
        std::fill(std::begin(rgba_), std::end(rgba_), palette_[0]);
        pacer_.start();
        last_yield_ms_ = wall_ms();
        null_page_watched_ = page_null_page_written() < 0;
    }

    void stop() { stop_requested_ = true; }

    void key(uint8_t make, bool down, bool repeat) {
        if (down)
            keyboard_.press(machine_, make, repeat);
        else
            keyboard_.release(machine_, make);
    }

    // The newest picture as RGBA for the canvas, once; null when the canvas
    // already has it.
    const uint8_t* frame() {
        if (!fresh_) return nullptr;
        fresh_ = false;
        return reinterpret_cast<const uint8_t*>(rgba_);
    }

private:
    static void show(void* run, const pc::picture& p) {
        page_run& r = *static_cast<page_run*>(run);
        if (p.same_as_previous || !r.take(p)) {
            r.wait_near(p.time_ns);
            return;
        }
        r.wait_until(p.time_ns);
        r.fresh_ = true;
        page_picture(static_cast<double>(p.time_ns) / frontend::ns_per_second);
    }

    static void wait(void* run, uint64_t, uint64_t to_ns) { static_cast<page_run*>(run)->wait_near(to_ns); }

    // Takes the rows of `p` that look otherwise than those shown, with their
    // RGBA for the canvas (every row when the colours changed); false when
    // none does, so that a still picture costs nothing more.
    bool take(const pc::picture& p) {
        constexpr int width = pc::picture::width;
        if (!p.colour_changes.empty()) {
            // Colours changed while it was drawn: every pixel in its own.
            frontend::picture_to_pixels(p, rgba_, rgba_pixel);
            std::memcpy(pixels_, p.pixels, sizeof pixels_);
            mixed_shown_ = true;
            return true;
        }
        const bool new_colours = mixed_shown_ || std::memcmp(dac_, p.dac, sizeof dac_) != 0;
        mixed_shown_ = false;
        if (new_colours) {
            std::memcpy(dac_, p.dac, sizeof dac_);
            set_palette();
        }
        bool taken = new_colours;
        for (int y = 0; y < pc::picture::height; ++y) {
            const uint8_t* row = p.pixels + y * width;
            uint8_t* kept = pixels_ + y * width;
            if (!new_colours && frontend::first_difference(row, kept, 0, width) == width) continue;
            std::memcpy(kept, row, width);
            uint32_t* rgba = rgba_ + y * width;
            for (int x = 0; x < width; ++x) rgba[x] = palette_[row[x]];
            taken = true;
        }
        return taken;
    }

    // Each colour of dac_ as the four bytes r, g, b, 255 in memory.
    static uint32_t rgba_pixel(uint8_t r, uint8_t g, uint8_t b) {
        const uint8_t bytes[4] = {r, g, b, 0xFF};
        uint32_t pixel;
        std::memcpy(&pixel, bytes, 4);
        return pixel;
    }
    void set_palette() { frontend::dac_to_pixels(dac_, palette_, rgba_pixel); }

    void wait_until(uint64_t virtual_ns) {
        check_null_page();
        pacer_.wait_until(virtual_ns);
        if (wall_ms() - last_yield_ms_ >= longest_run_ms) sleep(0);
        if (stop_requested_) throw pc::program_end{frontend::status_powered_off};
    }

    // A write below address 1024 since the last look; the bytes are all 0
    // when the module starts (page_run begins before the program does).
    void check_null_page() {
        if (!null_page_watched_) return;
        const int written = page_null_page_written();
        if (written < 0) return;
        char kind[160];
        std::snprintf(kind, sizeof kind, "a write through a null pointer (address 0x%x)",
                      static_cast<unsigned>(written));
        page_program_fault(kind, "", 0);
    }

    void wait_near(uint64_t virtual_ns) { wait_until(virtual_ns > lead_ns ? virtual_ns - lead_ns : 0); }

    void sleep(int ms) {
        emscripten_sleep(ms);
        last_yield_ms_ = wall_ms();
    }

    pc::machine& machine_;
    frontend::pacer pacer_;
    double last_yield_ms_ = 0;
    bool stop_requested_ = false;
    bool null_page_watched_ = false;  // the first 1024 bytes were all 0 at the start
    frontend::keyboard_keys keyboard_;
    // The picture shown (black at first) and its RGBA, r, g, b, a bytes in
    // memory order.
    uint8_t pixels_[pc::picture::width * pc::picture::height] = {};
    uint8_t dac_[256 * 3] = {};
    bool mixed_shown_ = false;  // rgba_ shows a picture of several colour tables
    uint32_t palette_[256] = {};
    uint32_t rgba_[pc::picture::width * pc::picture::height] = {};
    bool fresh_ = false;  // rgba_ holds a picture the canvas has not had
};

page_run* current_run = nullptr;
// The last run's picture stays for the canvas after the run has ended.
std::unique_ptr<page_run> last_run;

void say(const std::string& text) { page_console(text.data(), text.size()); }

}  // namespace

extern "C" {

// `keys` is a key script and `seconds` a power-off time, both as the Linux
// program's --keys and --seconds take them ("" for none); `text` names the
// dropped text in text_directory ("" for the built-in one), checked as
// --text checks a file, against the font the page calls `font`.
EMSCRIPTEN_KEEPALIVE int web_run(const char* keys, const char* seconds, const char* text, const char* font) {
    pc::machine_options options = frontend::dosbox_machine(page_heap_start);
    options.directory = dos_directory;
    std::vector<frontend::key_event> key_events;
    std::string fault;
    if (*keys) fault = frontend::read_key_script("keys", keys, key_events);
    if (fault.empty() && *seconds) fault = frontend::read_power_off("seconds", seconds, options.power_off_ns);
#ifdef PAGE_CREDITS_TEXT
    if (fault.empty() && *text) {
        const frontend::text_file file{text_directory + std::string(text), text, dos_directory, font};
        std::string warning;
        if (!frontend::use_text_file(file, fault, warning) && fault.empty()) fault = "the text cannot be used";
        if (fault.empty() && !warning.empty()) say(warning + "\n");
    }
#else
    (void)text;
    (void)font;
#endif
    if (!fault.empty()) {
        say(fault + "\n");
        return frontend::status_machine_error;
    }

    pc::machine machine(options);
    last_run = std::make_unique<page_run>(machine);
    current_run = last_run.get();
    int status = frontend::run_session(machine, key_events, [](const std::string& text) { say(text + "\n"); });
    current_run = nullptr;
    return status;
}

EMSCRIPTEN_KEEPALIVE const char* web_key_table() {
    static std::string table;
    if (table.empty()) {
        for (const frontend::browser_key& key : frontend::browser_keys())
            table += std::string(key.code) + ":" + std::to_string(key.make) + " ";
    }
    return table.c_str();
}

EMSCRIPTEN_KEEPALIVE void web_key(int make, int down, int repeat) {
    if (current_run) current_run->key(static_cast<uint8_t>(make), down != 0, repeat != 0);
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_frame() { return last_run ? last_run->frame() : nullptr; }

EMSCRIPTEN_KEEPALIVE void web_stop() {
    if (current_run) current_run->stop();
}

#ifdef PAGE_CREDITS_TEXT
// `text` and `font` as web_run takes them. Called in an instance of the
// module that runs no program.
EMSCRIPTEN_KEEPALIVE const char* web_write_dos(const char* text, const char* font) {
    static std::string fault;
    fault.clear();
    std::string warning;
    if (*text) {
        frontend::text_file file{text_directory + std::string(text), text, dos_directory, font};
        file.room = CREDITS_TEXT_ROOM;
        if (!frontend::use_text_file(file, fault, warning)) return fault.c_str();
    } else {
        frontend::use_program_text(frontend::built_in_text());
    }
    std::string com, font_bytes, image;
    if (!frontend::credits_com_with(frontend::program_text(), com, fault) ||
        !frontend::read_dos_font(dos_directory, font, font_bytes, fault) ||
        !frontend::credits_disk(com, font_bytes, font, image, fault))
        return fault.c_str();
    saved_com = std::move(com);
    saved_image = std::move(image);
    return "";
}

// The file web_write_dos made: CREDITS.COM (0) or credits.img (1), its
// bytes in the module's memory and their count.
EMSCRIPTEN_KEEPALIVE const char* web_saved_file(int disk) { return (disk ? saved_image : saved_com).data(); }
EMSCRIPTEN_KEEPALIVE int web_saved_size(int disk) { return static_cast<int>((disk ? saved_image : saved_com).size()); }
#endif

}  // extern "C"
