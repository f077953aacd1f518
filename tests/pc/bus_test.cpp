// The port bus: each port reaches the handler of the mapping that holds it
// with that mapping's device, unmapped ports float, and a word out becomes
// one call only where one mapping holds both ports and takes words.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "hw/pc/bus.h"

namespace {

// A device that writes down every access it gets, and reads back its name
// and the port.
struct recorder {
    // The letter that opens each log entry; read adds the port to it, so the byte read shows which
    // device answered.
    char name;
    std::vector<std::string>* log;

    // Logs the name, "in" and the port in decimal, and returns name + port cut to 8 bits: 'a'
    // (0x61) at port 0x10 gives 0x71.
    static uint8_t read(void* device, uint16_t port) {
        const recorder& r = *static_cast<recorder*>(device);
        r.log->push_back(std::string(1, r.name) + " in " + std::to_string(port));
        return static_cast<uint8_t>(r.name + port);
    }
    static void write(void* device, uint16_t port, uint8_t value) {
        const recorder& r = *static_cast<recorder*>(device);
        r.log->push_back(std::string(1, r.name) + " out " + std::to_string(port) + "," + std::to_string(value));
    }
    // Logs the whole 16-bit value in one entry, so a word the bus splits into two byte writes
    // shows as two out entries instead.
    static void write_word(void* device, uint16_t port, uint16_t value) {
        const recorder& r = *static_cast<recorder*>(device);
        r.log->push_back(std::string(1, r.name) + " word " + std::to_string(port) + "," + std::to_string(value));
    }
};

TEST(bus_test, ports_reach_their_mapping_and_unmapped_ones_float) {
    std::vector<std::string> log;
    recorder a{'a', &log}, b{'b', &log};
    pc::port_bus bus;
    bus.map(0x10, 0x13, &a, recorder::read, recorder::write);
    bus.map(0x12, 0x12, &b, recorder::read, nullptr);  // replaces 12h alone; writes there are lost
    bus.map(0x20, 0x20, &b, nullptr, recorder::write);

    EXPECT_EQ(bus.in(0x10), 'a' + 0x10);
    EXPECT_EQ(bus.in(0x13), 'a' + 0x13);
    EXPECT_EQ(bus.in(0x12), 'b' + 0x12);
    // 0x20 floats too, because b is mapped there with no read handler.
    for (uint16_t unmapped : {0x0F, 0x14, 0x20, 0xFFFF}) EXPECT_EQ(bus.in(unmapped), 0xFF) << unmapped;
    bus.out(0x11, 7);
    bus.out(0x12, 8);
    bus.out(0x20, 9);
    // Neither 12h, whose mapping has no write handler, nor unmapped 21h leaves an entry.
    bus.out(0x21, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"a in 16", "a in 19", "b in 18", "a out 17,7", "b out 32,9"}));
}

TEST(bus_test, a_word_out_is_one_call_only_where_one_mapping_holds_both_ports) {
    const struct {
        const char* what;
        uint16_t port;
        std::vector<std::string> expected;
    } cases[] = {
        {"an index and data pair", 0x3C4, {"p word 964,4660"}},
        {"the pair's data port and the next", 0x3C5, {"p out 965,52", "u out 966,18"}},
        {"a pair whose data port was mapped again", 0x3D4, {"q out 980,52", "r out 981,18"}},
        {"a mapping without word writes", 0x3C6, {"u out 966,52", "u out 967,18"}},
        {"the last port and the first", 0xFFFF, {"u out 65535,52", "u out 0,18"}},
    };
    std::vector<std::string> log;
    recorder p{'p', &log}, q{'q', &log}, r{'r', &log}, u{'u', &log};
    pc::port_bus bus;
    bus.map(0x3C4, 0x3C5, &p, recorder::read, recorder::write, recorder::write_word);
    bus.map(0x3C6, 0x3C7, &u, recorder::read, recorder::write);
    bus.map(0x3D4, 0x3D5, &q, recorder::read, recorder::write, recorder::write_word);
    // r takes 3D5h from q's mapping, so q no longer holds both ports of 3D4h and a word there
    // splits.
    bus.map(0x3D5, 0x3D5, &r, recorder::read, recorder::write);
    // FFFFh and 0 both take words but are separate mappings, so a word at FFFFh wraps to port 0 as
    // two byte writes.
    bus.map(0xFFFF, 0xFFFF, &u, recorder::read, recorder::write, recorder::write_word);
    bus.map(0x0000, 0x0000, &u, recorder::read, recorder::write, recorder::write_word);
    for (const auto& c : cases) {
        log.clear();
        // 0x1234 splits into 0x34 (52) to the port and 0x12 (18) to the next one; whole, it logs
        // as 4660.
        bus.out_word(c.port, 0x1234);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST(bus_test, too_many_mappings_are_refused) {
    pc::port_bus bus;
    for (std::size_t i = 0; i < pc::port_bus::max_mappings; ++i)
        bus.map(static_cast<uint16_t>(i), static_cast<uint16_t>(i), nullptr, nullptr, nullptr);
    // Once max_mappings are in place the next map throws std::length_error, even for a port no
    // mapping holds.
    EXPECT_THROW(bus.map(0x1000, 0x1000, nullptr, nullptr, nullptr), std::length_error);
}

}  // namespace
