/*
 * Hands the program's new and delete to the host's operators and records each live block in a map,
 * with whether it came from new[]; each delete erases its entry. free_program_blocks then frees
 * whatever is still recorded, each block with the form that allocated it, and empties the map.
 */
#include "fuzz/host_heap.h"

#include <cstddef>
#include <new>
#include <unordered_map>

namespace {

// Each live block of the program, and whether it came from new[].
std::unordered_map<void*, bool>& live_blocks() {
    // Allocated and never deleted, so the map is never destroyed at exit.
    static std::unordered_map<void*, bool>* blocks = new std::unordered_map<void*, bool>;
    return *blocks;
}

void* remembered(void* block, bool array) {
    // A reused address overwrites its earlier entry.
    live_blocks()[block] = array;
    return block;
}

}  // namespace

// The names cmake/host_heap_program.cmake gives the program's calls.
extern "C" {
void* host_heap_new(std::size_t size) { return remembered(::operator new(size), false); }
void* host_heap_new_array(std::size_t size) { return remembered(::operator new[](size), true); }
void host_heap_delete(void* block) {
    live_blocks().erase(block);
    ::operator delete(block);
}
void host_heap_delete_array(void* block) {
    live_blocks().erase(block);
    ::operator delete[](block);
}
// The size is ignored; the block is freed as by the unsized delete.
void host_heap_delete_sized(void* block, std::size_t) { host_heap_delete(block); }
void host_heap_delete_array_sized(void* block, std::size_t) { host_heap_delete_array(block); }
}

void free_program_blocks() {
    for (const auto& [block, array] : live_blocks()) {
        // Freeing with the wrong form would be undefined, hence the flag.
        if (array)
            ::operator delete[](block);
        else
            ::operator delete(block);
    }
    live_blocks().clear();
}
