// The eight bus callbacks of the processor core over FlatBus (the context
// pointer is the FlatBus). Port numbers are 8 bits, as the core passes them.
#include "flat_bus.h"

static FlatBus& bus(void* context) { return *static_cast<FlatBus*>(context); }

uint8_t emu_fetch_byte(void* context, uint16_t address) { return bus(context).memory[address]; }
uint16_t emu_fetch_word(void* context, uint16_t address)
{
    // Counted here and not in emu_read_word, which returns the same value, so a test can tell
    // words fetched from the instruction stream from words read as data.
    ++bus(context).word_fetches;
    return bus(context).word(address);
}
uint8_t emu_read_byte(void* context, uint16_t address) { return bus(context).memory[address]; }
uint16_t emu_read_word(void* context, uint16_t address) { return bus(context).word(address); }
void emu_write_byte(void* context, uint16_t address, uint8_t value)
{
    FlatBus& b = bus(context);
    ++b.writes;
    b.written.push_back(address);
    b.memory[address] = value;
}
void emu_write_word(void* context, uint16_t address, uint16_t value)
{
    FlatBus& b = bus(context);
    // A word counts as one write but logs two addresses, low byte first. The second address wraps
    // at 16 bits: a word written to 0xFFFF puts its high byte at 0x0000.
    ++b.writes;
    b.written.push_back(address);
    b.written.push_back(static_cast<uint16_t>(address + 1));
    b.memory[address] = static_cast<uint8_t>(value);
    b.memory[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
}
uint8_t emu_sysio_input(void* context, uint8_t port)
{
    FlatBus& b = bus(context);
    // The index moves on only while scripted answers remain; after that every input gets
    // default_input and next_input stays at the end of the list.
    const uint8_t v = b.next_input < b.inputs.size() ? b.inputs[b.next_input++] : b.default_input;
    b.ports.push_back({port, v, 'r'});
    return v;
}
void emu_sysio_output(void* context, uint8_t port, uint8_t value)
{
    bus(context).ports.push_back({port, value, 'w'});
}
