// The one power-on of every in-process test of the machine: a machine record
// of the test's own, started through vz_power_on from the ROM (and the
// memory fill, the prompt and the expansions a test asks for). Nothing is
// cleared or set by hand: a fresh power-on is the whole of a fresh machine.
// And the bus reached from a test as a frame reaches it.
#pragma once
#include <memory>

#include "host.h"
#include "vz_machine.h"

// What a test powers the machine on with; the ROM is required.
inline VzConfig test_config(const uint8_t* rom, const CommandPrompt& prompt = {}, const MemoryFill& fill = {})
{
    VzConfig config;
    config.rom = rom;
    config.prompt = prompt;
    config.fill = fill;
    return config;
}

inline void test_power_on(VzMachine& m, const VzConfig& config) { vz_power_on(m, config); }
inline void test_power_on(VzMachine& m, const uint8_t* rom, const CommandPrompt& prompt = {})
{
    vz_power_on(m, test_config(rom, prompt));
}

// A machine record on the heap (it is some 180 KB), powered on by its owner.
inline std::unique_ptr<VzMachine> test_machine() { return std::make_unique<VzMachine>(); }

// One access of the bus outside a frame, answered with `host` as a frame
// would have it answer (the light pen, the printer).
template <class Access>
auto test_on_bus(VzMachine& m, VzHost& host, Access access)
{
    m.host = &host;
    const auto result = access(static_cast<void*>(&m));
    m.host = nullptr;
    return result;
}
inline uint8_t test_read(VzMachine& m, VzHost& host, uint16_t a)
{
    return test_on_bus(m, host, [a](void* c) { return emu_read_byte(c, a); });
}
inline void test_write(VzMachine& m, VzHost& host, uint16_t a, uint8_t v)
{
    test_on_bus(m, host, [a, v](void* c) { return emu_write_byte(c, a, v), 0; });
}
inline uint8_t test_port_in(VzMachine& m, VzHost& host, uint8_t port)
{
    return test_on_bus(m, host, [port](void* c) { return emu_sysio_input(c, port); });
}
inline void test_port_out(VzMachine& m, VzHost& host, uint8_t port, uint8_t v)
{
    test_on_bus(m, host, [port, v](void* c) { return emu_sysio_output(c, port, v), 0; });
}
