// The program as a shared object linked into the Linux host process. See
// session/program.h.
//
// The program is the loaded object that holds the run-time frame
// (hw/runtime.cpp) and the program's main, which its build names
// program_main (hw/program_names.h). Its writable segment, less the part
// that is read-only once relocated (RELRO), holds its data and BSS; a copy
// of it is taken while the host process starts, before any of the
// program's code has run, and put back before every start. A fault of the
// program's code ends its run as a program_fault (program_faults.h).
#include "session/program.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/program_faults.h"
#include "hw/pc/hw_pc.h"
#include "hw/runtime.h"

extern "C" int program_main();

namespace frontend {
namespace {

struct loaded_program {
    const void* base = nullptr;   // where the program's object is loaded
    uint8_t* writable = nullptr;  // its writable segment less RELRO
    std::size_t data_bytes = 0;   // from the file
    std::size_t bss_bytes = 0;    // zero when loaded
    std::vector<uint8_t> linked;  // the segment as the loader left it
    uintptr_t code_start = 0;     // its executable segment
    uintptr_t code_end = 0;
    std::string file;   // the object's file
    std::string fault;  // why the program cannot start afresh
};

// The segment holds the program's globals and, in a build with
// AddressSanitizer, the poisoned red zones between them: it is copied byte
// by byte outside the sanitizer's view (volatile, so that the loop does not
// become a call of the checked memcpy).
__attribute__((no_sanitize("address"))) void copy_bytes(volatile uint8_t* to, const volatile uint8_t* from,
                                                        std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
}

const void* object_of(const void* address) {
    Dl_info where;
    return dladdr(address, &where) ? where.dli_fbase : nullptr;
}

// The writable segment of the program's object.
int find_segment(dl_phdr_info* object, std::size_t, void* found) {
    loaded_program& program = *static_cast<loaded_program*>(found);
    if (reinterpret_cast<const void*>(object->dlpi_addr) != program.base) return 0;
    const ElfW(Phdr)* writable = nullptr;
    uintptr_t relro_end = 0;
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_TLS)
            program.fault = "the program has thread-local data, which a start cannot put back";
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W)) {
            if (writable) program.fault = "the program has more than one writable segment";
            writable = &segment;
        }
        if (segment.p_type == PT_GNU_RELRO) relro_end = segment.p_vaddr + segment.p_memsz;
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) && !program.code_end) {
            program.code_start = object->dlpi_addr + segment.p_vaddr;
            program.code_end = program.code_start + segment.p_memsz;
        }
    }
    if (!writable && program.fault.empty()) program.fault = "the program has no writable segment";
    if (!program.fault.empty()) return 1;
    const uintptr_t start = std::max<uintptr_t>(writable->p_vaddr, relro_end);
    const uintptr_t file_end = writable->p_vaddr + writable->p_filesz;
    const uintptr_t end = std::max<uintptr_t>(start, writable->p_vaddr + writable->p_memsz);
    program.writable = reinterpret_cast<uint8_t*>(object->dlpi_addr + start);
    program.data_bytes = file_end > start ? file_end - start : 0;
    program.bss_bytes = end - start - program.data_bytes;
    program.linked.resize(end - start);
    copy_bytes(program.linked.data(), program.writable, program.linked.size());
    return 1;
}

// A variable of the program that code of the executable reached directly
// has been copied into the executable at load (a copy relocation), out of
// the program's segment: the first such, or empty.
struct copy_search {
    void* program;  // the program's object, opened
    const void* base;
    std::string copied;
};

int find_copy(dl_phdr_info* object, std::size_t, void* context) {
    copy_search& search = *static_cast<copy_search*>(context);
    if (object->dlpi_name && object->dlpi_name[0]) return 0;  // not the executable
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        if (object->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
        const ElfW(Rela)* relocations = nullptr;
        std::size_t relocation_bytes = 0;
        const ElfW(Sym)* symbols = nullptr;
        const char* names = nullptr;
        // The loader has made these addresses absolute.
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_RELA) relocations = reinterpret_cast<const ElfW(Rela)*>(entry->d_un.d_ptr);
            if (entry->d_tag == DT_RELASZ) relocation_bytes = entry->d_un.d_val;
            if (entry->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const ElfW(Sym)*>(entry->d_un.d_ptr);
            if (entry->d_tag == DT_STRTAB) names = reinterpret_cast<const char*>(entry->d_un.d_ptr);
        }
        if (!relocations || !symbols || !names) return 1;
        for (std::size_t r = 0; r < relocation_bytes / sizeof(ElfW(Rela)); ++r) {
            if (ELF64_R_TYPE(relocations[r].r_info) != R_X86_64_COPY) continue;
            const char* name = names + symbols[ELF64_R_SYM(relocations[r].r_info)].st_name;
            const void* definition = dlsym(search.program, name);
            if (definition && object_of(definition) == search.base) {
                search.copied = name;
                return 1;
            }
        }
    }
    return 1;
}

loaded_program find() {
    loaded_program program;
    Dl_info runtime;
    const void* start = reinterpret_cast<const void*>(&rt::start_program);
    if (!dladdr(start, &runtime) || !runtime.dli_fname || !runtime.dli_fname[0] ||
        object_of(reinterpret_cast<const void*>(&program_main)) != runtime.dli_fbase) {
        program.fault = "the program is not linked as a shared object of its own";
        return program;
    }
    program.base = runtime.dli_fbase;
    program.file = runtime.dli_fname;
    copy_search search{dlopen(runtime.dli_fname, RTLD_NOW | RTLD_NOLOAD), program.base, {}};
    if (search.program) {
        dl_iterate_phdr(find_copy, &search);
        dlclose(search.program);
    }
    if (!search.copied.empty()) {
        program.fault = "the program's variable " + search.copied +
                        " was copied into the executable, where a start cannot put it back: "
                        "compile the code that uses it position-independent";
        return program;
    }
    if (dl_iterate_phdr(find_segment, &program) == 0) program.fault = "the program's segments are not found";
    return program;
}

// Taken while the host process starts, before the program's code runs.
const loaded_program program = find();

}  // namespace

int start_program(pc::machine& m, int (*main_function)()) {
    if (!program.fault.empty()) throw pc::machine_error(program.fault);
    copy_bytes(program.writable, program.linked.data(), program.linked.size());
    const pc::hw_binding bound(m);
    // A fault of the program's code comes back here (program_faults.h).
    program_fault_catcher catcher(program.code_start, program.code_end);
    if (sigsetjmp(catcher.jump, 1) != 0)
        throw program_fault(
            describe_program_fault(catcher.fault(), program.file, reinterpret_cast<uintptr_t>(program.base)));
    try {
        rt::start_program(main_function ? main_function : program_main);
    } catch (const pc::program_end& end) {
        return end.status;
    }
}

std::size_t program_data_bytes() { return program.data_bytes; }

std::size_t program_bss_bytes() { return program.bss_bytes; }

}  // namespace frontend
