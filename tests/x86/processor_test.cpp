// A DOS program's machine code on the emulated PC: its time counted as
// DOSBox counts it, its DOS calls answered by the machine's services, its
// hardware interrupts taken through the machine's vector table, and the
// machine's BIOS while a vector still leads there. The programs are a few
// instructions each, assembled by hand (offsets from 100h, as loaded).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hw/x86/processor.h"
#include "tests/machine_sinks.h"
#include "tests/temp_dir.h"

namespace {

struct program_run {
    test::temp_dir directory;
    x86::processor processor;

    program_run(const std::vector<uint8_t>& code, uint32_t cycles = 3000)
        : processor(options_in(directory.path()), pc::dosbox_timing{cycles}) {
        directory.write("TEST.COM", code);
    }

    x86::outcome run() { return processor.run(directory.file("TEST.COM")); }

    static pc::machine_options options_in(const std::string& path) {
        pc::machine_options options;
        options.directory = path;
        return options;
    }
};

// Instructions take a cycle each and port accesses DOSBox's I/O delay on
// top: cycles / 1024 for a read, cycles / 1365 for a write.
TEST(x86_processor, time_is_counted_in_cycles_with_the_io_delays) {
    const std::vector<uint8_t> code = {
        0x90, 0x90,        // nop; nop
        0xE4, 0x80,        // in al, 80h
        0xE6, 0x80,        // out 80h, al
        0xB8, 0x00, 0x4C,  // mov ax, 4C00h
        0xCD, 0x21,        // int 21h
    };
    const struct {
        uint32_t cycles;
        uint64_t in_ns, out_ns;
    } cases[] = {
        {3000, 5 * 1000000 / 3000, 8 * 1000000 / 3000},       // delays 2 and 2: the in at cycle 5, the out at 8
        {10240, 13 * 1000000 / 10240, 21 * 1000000 / 10240},  // delays 10 and 7: 13 and 21
    };
    for (const auto& c : cases) {
        program_run r(code, c.cycles);
        std::vector<std::pair<x86::access_kind, uint64_t>> accesses;
        r.processor.on_access = [&](const x86::access& a, bool) {
            accesses.emplace_back(a.kind, r.processor.machine().now_ns());
        };
        const x86::outcome o = r.run();
        EXPECT_TRUE(o.exited) << o.fault;
        const std::vector<std::pair<x86::access_kind, uint64_t>> expected = {{x86::access_kind::port_in, c.in_ns},
                                                                             {x86::access_kind::port_out, c.out_ns}};
        EXPECT_EQ(accesses, expected) << "cycles " << c.cycles;
    }
}

TEST(x86_processor, dos_calls_reach_the_machines_console_and_files) {
    const std::vector<uint8_t> code = {
        0xB4, 0x40, 0xBB, 0x01, 0x00,                // 100: mov ah, 40h; mov bx, 1 (standard output)
        0xB9, 0x05, 0x00, 0xBA, 0x2B, 0x01,          // 105: mov cx, 5; mov dx, 12Bh ("hello")
        0xCD, 0x21,                                  // 10B: int 21h: write
        0xB4, 0x3C, 0x31, 0xC9,                      // 10D: mov ah, 3Ch; xor cx, cx
        0xBA, 0x30, 0x01, 0xCD, 0x21,                // 111: mov dx, 130h ("OUT.TXT"); int 21h: create
        0x89, 0xC3, 0xB4, 0x40,                      // 116: mov bx, ax; mov ah, 40h
        0xB9, 0x05, 0x00, 0xBA, 0x2B, 0x01,          // 11A: mov cx, 5; mov dx, 12Bh
        0xCD, 0x21,                                  // 120: int 21h: write
        0xB4, 0x3E, 0xCD, 0x21,                      // 122: mov ah, 3Eh; int 21h: close
        0xB8, 0x07, 0x4C, 0xCD, 0x21,                // 126: mov ax, 4C07h; int 21h
        'h',  'e',  'l',  'l',  'o',                 // 12B
        'O',  'U',  'T',  '.',  'T',  'X',  'T', 0,  // 130
    };
    program_run r(code);
    std::string console;
    auto write = [&](const char* text, std::size_t length) { console.append(text, length); };
    test::take_console(r.processor.machine(), write);
    const x86::outcome o = r.run();
    EXPECT_TRUE(o.exited) << o.fault;
    EXPECT_EQ(o.status, 7);
    EXPECT_EQ(console, "hello");
    EXPECT_EQ(r.directory.read_text("OUT.TXT"), "hello");
}

// The program installs its IRQ0 handler by writing the vector table at
// 0000:0020h, and counts two ticks of the timer's power-on rate in it.
TEST(x86_processor, hardware_interrupts_go_through_the_machines_vector_table) {
    const std::vector<uint8_t> code = {
        0xFA, 0x31, 0xC0, 0x8E, 0xC0,              // 100: cli; xor ax, ax; mov es, ax
        0x26, 0xC7, 0x06, 0x20, 0x00, 0x20, 0x01,  // 105: mov word [es:20h], 120h
        0x26, 0x8C, 0x0E, 0x22, 0x00,              // 10C: mov [es:22h], cs
        0xFB,                                      // 111: sti
        0x83, 0x3E, 0x2B, 0x01, 0x02, 0x72, 0xF9,  // 112: cmp word [12Bh], 2; jb 112h
        0xA1, 0x2B, 0x01, 0xB4, 0x4C, 0xCD, 0x21,  // 119: mov ax, [12Bh]; mov ah, 4Ch; int 21h
        0xFF, 0x06, 0x2B, 0x01,                    // 120: inc word [12Bh]: the handler
        0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, 0xCF,  // 124: push ax; mov al, 20h; out 20h, al; pop ax; iret
        0x00, 0x00,                                // 12B: the count
    };
    program_run r(code);
    auto take = [&](const pc::picture& p) {
        if (p.time_ns > 500000000) r.processor.stop();  // the handler never came twice
    };
    test::take_pictures(r.processor.machine(), take);
    bool handler_outside = false, main_inside = false;
    r.processor.on_instruction = [&](uint16_t offset, bool in_interrupt) {
        const bool handler = offset >= 0x120;
        handler_outside = handler_outside || (handler && !in_interrupt);
        main_inside = main_inside || (!handler && in_interrupt);
    };
    const x86::outcome o = r.run();
    EXPECT_TRUE(o.exited) << o.fault;
    EXPECT_EQ(o.status, 2);
    const pc::machine& m = r.processor.machine();
    EXPECT_EQ(m.vectors.entry[0x08], 0x01920120u) << "the machine's vector table is the program's";
    EXPECT_FALSE(handler_outside);
    EXPECT_FALSE(main_inside);
    EXPECT_EQ(m.bios.timer_ticks, 0u);
    EXPECT_EQ(m.pic.isr, 0);
}

// While the vector leads into the BIOS, the machine's BIOS takes the tick:
// the time of day advances and the interrupt is ended.
TEST(x86_processor, the_bios_takes_the_interrupts_its_vectors_still_lead_to) {
    program_run r({0xFB, 0xEB, 0xFE});  // sti; jmp $
    pc::machine& m = r.processor.machine();
    auto take = [&](const pc::picture& p) {
        if (p.time_ns > 120000000) r.processor.stop();
    };
    test::take_pictures(m, take);
    const x86::outcome o = r.run();
    EXPECT_FALSE(o.exited);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(m.bios.timer_ticks, 2u);  // at 54.9 and 109.8 ms
    EXPECT_EQ(m.pic.isr, 0);
}

}  // namespace
