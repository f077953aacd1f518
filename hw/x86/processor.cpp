// A .COM program in Unicorn on the emulated PC: see processor.h.
//
// Hardware interrupts are taken between instructions as a processor takes
// them: the emulation stops before an instruction while IF is set and the
// interrupt controller has a request pending, FLAGS, CS and IP are pushed
// and the vector is jumped to. The program's own `int` calls (DOS, video
// BIOS) are answered by the machine without running any code.
#include "hw/x86/processor.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace x86 {

namespace {

// Where the program sits: with its PSP at segment 192h its memory block ends
// at A000h, 648 928 bytes, what DOSBox gives a .COM program.
const uint16_t PROGRAM_SEGMENT = 0x0192;
const uint16_t MEMORY_END_SEGMENT = 0xA000;
const uint32_t VIDEO_BASE = 0xA0000;
const uint32_t VIDEO_BYTES = 0x10000;
const uint32_t MEMORY_BYTES = 0x100000;
// The first page, whose start is the vector table: the CPU emulator maps
// memory in pages.
const uint32_t FIRST_PAGE_BYTES = 0x1000;
const uint32_t VECTOR_TABLE_BYTES = 256 * 4;

const uint8_t REP = 0xF3, REPNE = 0xF2;
const uint8_t STI = 0xFB;
const uint32_t FLAG_CARRY = 0x0001, FLAG_TRAP = 0x0100, FLAG_INTERRUPT = 0x0200;

// The prefixes that may come before a rep prefix: segments, operand and
// address size.
bool other_prefix(uint8_t byte) {
    switch (byte) {
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67: return true;
    default: return false;
    }
}

// The return point of an interrupt handler that runs.
struct handler_frame {
    uint32_t return_linear;
    uint16_t ss;
    uint16_t sp;
};

pc::machine_options keeping_own_time(pc::machine_options options) {
    options.bus = {0, 0, 0};
    options.speed = {0};
    options.power_off_ns = 0;
    return options;
}

}  // namespace

struct processor::state {
    state(processor& p, const pc::machine_options& options, const pc::dosbox_timing& t)
        : owner(p), machine(keeping_own_time(options)), timing(t) {}

    processor& owner;
    pc::machine machine;
    pc::dosbox_timing timing;
    uc_engine* uc = nullptr;
    std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_BYTES);
    uint64_t cycle = 0;
    uint64_t attention_cycle = 0;  // the cycle of the machine's attention (virtual_clock::attention_ns)

    std::vector<handler_frame> handlers;
    bool interrupt_shadow = false;  // the instruction after sti runs before any interrupt
    uint32_t instruction_at = 0;    // linear address of the instruction running
    bool take_interrupt = false;
    uint32_t stopped_at = 0;  // linear address of the instruction before which the emulation stopped
    bool stopping = false;
    outcome result;

    void fail(const std::string& why) {
        if (result.fault.empty()) result.fault = why;
        stopping = true;
        uc_emu_stop(uc);
    }

    uint16_t reg16(int reg) {
        uint16_t value = 0;
        uc_reg_read(uc, reg, &value);
        return value;
    }
    void set_reg16(int reg, uint16_t value) { uc_reg_write(uc, reg, &value); }
    uint32_t flags() {
        uint32_t value = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &value);
        return value;
    }
    void set_flags(uint32_t value) { uc_reg_write(uc, UC_X86_REG_EFLAGS, &value); }

    void set_word_at(uint32_t linear, uint16_t value) {
        memory[linear] = static_cast<uint8_t>(value);
        memory[linear + 1] = static_cast<uint8_t>(value >> 8);
    }

    // The machine's clock at the processor's time, and the events due. Only
    // needed from the machine's next attention on, or before a port access,
    // which may read the time and move the attention.
    void bring_machine_along() {
        machine.run_to(timing.ns_at(cycle));
        note_attention();
    }
    void note_attention() { attention_cycle = timing.first_cycle_at(machine.clock.attention_ns); }

    void observe(access_kind kind, uint16_t address, uint16_t value) {
        if (owner.on_access) owner.on_access(access{kind, address, value, rep_prefixed()}, !handlers.empty());
    }

    // Whether the instruction running has a rep prefix (after any others).
    bool rep_prefixed() const {
        uint32_t at = instruction_at;
        while (at < MEMORY_BYTES && other_prefix(memory[at])) ++at;
        return at < MEMORY_BYTES && (memory[at] == REP || memory[at] == REPNE);
    }

    // The first page: the machine's vector table, then plain memory.
    uint8_t first_page_byte(uint32_t linear) const {
        if (linear >= VECTOR_TABLE_BYTES) return memory[linear];
        return static_cast<uint8_t>(machine.vectors.entry[linear / 4] >> (8 * (linear % 4)));
    }
    void set_first_page_byte(uint32_t linear, uint8_t value) {
        if (linear >= VECTOR_TABLE_BYTES) {
            memory[linear] = value;
            return;
        }
        uint32_t& entry = machine.vectors.entry[linear / 4];
        const unsigned shift = 8 * (linear % 4);
        entry = (entry & ~(0xFFu << shift)) | static_cast<uint32_t>(value) << shift;
    }

    // DOS and the video BIOS.

    std::string string_at(uint32_t linear) const {
        std::string text;
        while (linear < VIDEO_BASE && memory[linear] != 0 && text.size() < 128)
            text += static_cast<char>(memory[linear++]);
        return text;
    }

    bool in_memory(uint32_t linear, uint32_t count) const { return linear + count <= VIDEO_BASE; }

    void answer(const hw::dos_result& r) {
        set_reg16(UC_X86_REG_AX, r.ax);
        const uint32_t f = flags();
        set_flags(r.carry ? f | FLAG_CARRY : f & ~FLAG_CARRY);
    }

    void dos_call() {
        const uint16_t ax = reg16(UC_X86_REG_AX), bx = reg16(UC_X86_REG_BX), cx = reg16(UC_X86_REG_CX),
                       dx = reg16(UC_X86_REG_DX), ds = reg16(UC_X86_REG_DS);
        const uint32_t buffer = static_cast<uint32_t>(ds) * 16 + dx;
        // Handles 1 and 2 are DOS's standard output and error: the console.
        const bool console = bx == 1 || bx == 2;
        switch (ax >> 8) {
        case 0x09: {  // write a string ending in '$'
            uint32_t end = buffer;
            while (end < VIDEO_BASE && memory[end] != '$') ++end;
            machine.console_write(reinterpret_cast<const char*>(&memory[buffer]), end - buffer);
            break;
        }
        case 0x3C: answer(machine.dos.create(string_at(buffer).c_str(), cx)); break;
        case 0x3D: answer(machine.dos.open(string_at(buffer).c_str(), static_cast<uint8_t>(ax))); break;
        case 0x3E: answer(machine.dos.close(bx)); break;
        case 0x3F:
            if (!in_memory(buffer, cx)) return fail("DOS read into memory past 640 KiB");
            answer(machine.dos.read(bx, &memory[buffer], cx));
            break;
        case 0x40:
            if (!in_memory(buffer, cx)) return fail("DOS write from memory past 640 KiB");
            if (console) {
                machine.console_write(reinterpret_cast<const char*>(&memory[buffer]), cx);
                answer({false, cx, 0});
            } else {
                answer(machine.dos.write(bx, &memory[buffer], cx));
            }
            break;
        case 0x42: {  // move the file pointer
            const hw::dos_result r = machine.dos.seek(bx, static_cast<uint8_t>(ax), cx, dx);
            answer(r);
            if (!r.carry) set_reg16(UC_X86_REG_DX, r.dx);
            break;
        }
        case 0x4C:
            result.exited = true;
            result.status = ax & 0xFF;
            stopping = true;
            uc_emu_stop(uc);
            break;
        default: {
            char why[64];
            std::snprintf(why, sizeof why, "unanswered DOS call AX=%04Xh", ax);
            fail(why);
        }
        }
    }

    void video_bios_call() {
        hw::registers regs = {reg16(UC_X86_REG_AX), reg16(UC_X86_REG_BX), reg16(UC_X86_REG_CX), reg16(UC_X86_REG_DX)};
        machine.video_bios_call(regs);
        set_reg16(UC_X86_REG_AX, regs.ax);
        set_reg16(UC_X86_REG_BX, regs.bx);
        set_reg16(UC_X86_REG_CX, regs.cx);
        set_reg16(UC_X86_REG_DX, regs.dx);
    }

    // Hardware interrupts: the controller's acknowledge, then the vector.
    void enter_interrupt() {
        const uint32_t vector = machine.vectors.entry[machine.pic.acknowledge()];
        if (machine.bios_interrupt(vector)) {
            note_attention();  // its port accesses may have moved it
            return;
        }
        const uint16_t cs = reg16(UC_X86_REG_CS), ip = reg16(UC_X86_REG_IP), ss = reg16(UC_X86_REG_SS);
        uint16_t sp = reg16(UC_X86_REG_SP);
        const uint32_t f = flags();
        handlers.push_back(handler_frame{static_cast<uint32_t>(cs) * 16 + ip, ss, sp});
        const uint16_t frame[3] = {static_cast<uint16_t>(f), cs, ip};  // as pushed: iret pops IP, CS, FLAGS
        for (uint16_t word : frame) {
            sp = static_cast<uint16_t>(sp - 2);
            set_word_at(static_cast<uint32_t>(ss) * 16 + sp, word);
        }
        set_reg16(UC_X86_REG_SP, sp);
        set_flags(f & ~(FLAG_INTERRUPT | FLAG_TRAP));  // IF and TF clear in the handler
        set_reg16(UC_X86_REG_CS, static_cast<uint16_t>(vector >> 16));
        set_reg16(UC_X86_REG_IP, static_cast<uint16_t>(vector));
    }
};

namespace {

processor::state& of(void* user) { return *static_cast<processor::state*>(user); }

void on_code(uc_engine* uc, uint64_t address, uint32_t, void* user) {
    processor::state& s = of(user);
    if (!s.handlers.empty() && address == s.handlers.back().return_linear &&
        s.reg16(UC_X86_REG_SS) == s.handlers.back().ss && s.reg16(UC_X86_REG_SP) == s.handlers.back().sp)
        s.handlers.pop_back();
    if (s.cycle >= s.attention_cycle) s.bring_machine_along();
    const pc::interrupt_controller& pic = s.machine.pic;
    if ((pic.irr & ~pic.imr) && !s.interrupt_shadow && pic.pending() && (s.flags() & FLAG_INTERRUPT)) {
        // Stopped before this instruction: it runs (and is seen) after the handler.
        s.take_interrupt = true;
        s.stopped_at = static_cast<uint32_t>(address);
        uc_emu_stop(uc);
        return;
    }
    s.instruction_at = static_cast<uint32_t>(address);
    s.interrupt_shadow = s.memory[s.instruction_at] == STI;
    ++s.cycle;
    if (s.owner.on_instruction)
        s.owner.on_instruction(static_cast<uint16_t>(address - PROGRAM_SEGMENT * 16u), !s.handlers.empty());
}

uint32_t on_in(uc_engine*, uint32_t port, int size, void* user) {
    processor::state& s = of(user);
    s.cycle += s.timing.port_read_cycles();
    s.bring_machine_along();
    uint32_t value = s.machine.port_in(static_cast<uint16_t>(port));
    if (size >= 2) value |= static_cast<uint32_t>(s.machine.port_in(static_cast<uint16_t>(port + 1))) << 8;
    s.note_attention();
    s.observe(access_kind::port_in, static_cast<uint16_t>(port), static_cast<uint16_t>(value));
    return value;
}

void on_out(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
    processor::state& s = of(user);
    s.cycle += s.timing.port_write_cycles();
    s.bring_machine_along();
    if (size >= 2) {
        s.machine.port_out_word(static_cast<uint16_t>(port), static_cast<uint16_t>(value));
        s.observe(access_kind::port_out_word, static_cast<uint16_t>(port), static_cast<uint16_t>(value));
    } else {
        s.machine.port_out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
        s.observe(access_kind::port_out, static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    }
    s.note_attention();
}

uint64_t on_video_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
    processor::state& s = of(user);
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
        const uint16_t at = static_cast<uint16_t>(offset + i);
        const uint8_t byte = s.machine.video_read(at);
        s.observe(access_kind::video_read, at, byte);
        value |= static_cast<uint64_t>(byte) << (8 * i);
    }
    return value;
}

void on_video_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    processor::state& s = of(user);
    if (size == 1) {
        s.machine.video_write(static_cast<uint16_t>(offset), static_cast<uint8_t>(value));
        s.observe(access_kind::video_write, static_cast<uint16_t>(offset), static_cast<uint8_t>(value));
        return;
    }
    for (unsigned i = 0; i + 1 < size; i += 2) {
        const uint16_t at = static_cast<uint16_t>(offset + i);
        const uint16_t word = static_cast<uint16_t>(value >> (8 * i));
        s.machine.video_write_word(at, word);
        s.observe(access_kind::video_write_word, at, word);
    }
}

uint64_t on_first_page_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
    const processor::state& s = of(user);
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(s.first_page_byte(static_cast<uint32_t>(offset + i))) << (8 * i);
    return value;
}

void on_first_page_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    processor::state& s = of(user);
    for (unsigned i = 0; i < size; ++i)
        s.set_first_page_byte(static_cast<uint32_t>(offset + i), static_cast<uint8_t>(value >> (8 * i)));
}

void on_interrupt(uc_engine*, uint32_t number, void* user) {
    processor::state& s = of(user);
    if (number == 0x21) return s.dos_call();
    if (number == 0x10) return s.video_bios_call();
    char why[96];
    std::snprintf(why, sizeof why, "interrupt %02Xh at %04X:%04X (an exception, or a call nobody answers)", number,
                  s.reg16(UC_X86_REG_CS), s.reg16(UC_X86_REG_IP));
    s.fail(why);
}

bool on_invalid_instruction(uc_engine*, void* user) {
    of(user).fail("invalid instruction");
    return false;
}

}  // namespace

processor::processor(const pc::machine_options& options, const pc::dosbox_timing& timing)
    : s_(new state(*this, options, timing)) {
    // The processor takes the machine's interrupts itself (enter_interrupt).
    s_->machine.disable_interrupts();
}

processor::~processor() {
    if (s_->uc) uc_close(s_->uc);
}

pc::machine& processor::machine() { return s_->machine; }

void processor::stop() {
    s_->stopping = true;
    if (s_->uc) uc_emu_stop(s_->uc);
}

outcome processor::run(const std::string& path) {
    state& s = *s_;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> program((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) s.result.fault = "cannot read " + path;
    if (program.empty()) s.result.fault = "no program in " + path;
    if (program.size() > 0xFF00) s.result.fault = path + " is too large for a .COM program";
    if (!s.result.fault.empty()) return s.result;

    // PSP: int 20h, the end of the memory block, an empty command tail.
    const uint32_t psp = PROGRAM_SEGMENT * 16u;
    s.memory[psp] = 0xCD;
    s.memory[psp + 1] = 0x20;
    s.set_word_at(psp + 2, MEMORY_END_SEGMENT);
    s.memory[psp + 0x81] = 0x0D;
    std::memcpy(&s.memory[psp + 0x100], program.data(), program.size());

    if (uc_open(UC_ARCH_X86, UC_MODE_16, &s.uc) != UC_ERR_OK) {
        s.result.fault = "Unicorn cannot make an x86 processor";
        return s.result;
    }
    uc_mmio_map(s.uc, 0, FIRST_PAGE_BYTES, on_first_page_read, &s, on_first_page_write, &s);
    uc_mem_map_ptr(s.uc, FIRST_PAGE_BYTES, VIDEO_BASE - FIRST_PAGE_BYTES, UC_PROT_ALL,
                   s.memory.data() + FIRST_PAGE_BYTES);
    uc_mmio_map(s.uc, VIDEO_BASE, VIDEO_BYTES, on_video_read, &s, on_video_write, &s);
    uc_mem_map_ptr(s.uc, VIDEO_BASE + VIDEO_BYTES, MEMORY_BYTES - VIDEO_BASE - VIDEO_BYTES, UC_PROT_ALL,
                   s.memory.data() + VIDEO_BASE + VIDEO_BYTES);
    uc_hook hook;
    uc_hook_add(s.uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &s, 1, 0);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_in), &s, 1, 0, UC_X86_INS_IN);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(on_out), &s, 1, 0, UC_X86_INS_OUT);
    uc_hook_add(s.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), &s, 1, 0);
    uc_hook_add(s.uc, &hook, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(on_invalid_instruction), &s, 1, 0);

    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) s.set_reg16(reg, PROGRAM_SEGMENT);
    s.set_reg16(UC_X86_REG_SP, 0xFFFE);
    s.set_reg16(UC_X86_REG_IP, 0x0100);
    s.set_flags(0x0002 | FLAG_INTERRUPT);

    while (!s.stopping) {
        const uint32_t pc = static_cast<uint32_t>(s.reg16(UC_X86_REG_CS)) * 16 + s.reg16(UC_X86_REG_IP);
        const uc_err error = uc_emu_start(s.uc, pc, 0, 0, 0);
        if (error != UC_ERR_OK) {
            char why[96];
            std::snprintf(why, sizeof why, "the processor stopped at %04X:%04X: %s", s.reg16(UC_X86_REG_CS),
                          s.reg16(UC_X86_REG_IP), uc_strerror(error));
            s.fail(why);
            break;
        }
        if (s.take_interrupt) {
            // Unicorn leaves the linear address in IP when stopped from a
            // hook in 16-bit mode; the instruction's offset goes back.
            s.set_reg16(UC_X86_REG_IP, static_cast<uint16_t>(s.stopped_at - s.reg16(UC_X86_REG_CS) * 16u));
            s.take_interrupt = false;
            s.enter_interrupt();
        }
    }
    return s.result;
}

}  // namespace x86
