// Z80 processor core: reset, the two interrupt entries and the interpreter
// that executes one instruction per call. Decoding goes through the kind
// tables (z80emu_tables.h): one handler per kind serves a whole family of
// opcodes, taking its registers from the opcode's fields through the register
// view in force, so HL, IX and IY share every handler without a branch on
// which one is meant. Flags are computed eagerly from tables and a carry
// vector; nothing is kept between calls except the state record itself.
#include "z80emu.h"

#include <bit>
#include <cstring>

#include "z80emu_tables.h"

using namespace z80;

static_assert(std::endian::native == std::endian::little,
              "the register block's byte and word views assume a little-endian host");

namespace {

#define Z80_INLINE [[gnu::always_inline]] inline

// Byte offsets of the registers inside Z80State::regs, and of the pairs.
enum : uint8_t { RC = 0, RB = 1, RE = 2, RD = 3, RL = 4, RH = 5, RF = 6, RA = 7,
                 RIXL = 8, RIXH = 9, RIYL = 10, RIYH = 11 };
enum : uint8_t { WBC = 0, WDE = 2, WHL = 4, WAF = 6, WIX = 8, WIY = 10, WSP = 12 };

//                                   B   C   D   E   H     L     (HL) A   BC   DE   HL   SP   BC   DE   HL   AF
constexpr uint8_t VIEW_HL[16] = {RB, RC, RD, RE, RH,   RL,   WHL, RA, WBC, WDE, WHL, WSP, WBC, WDE, WHL, WAF};
constexpr uint8_t VIEW_IX[16] = {RB, RC, RD, RE, RIXH, RIXL, WIX, RA, WBC, WDE, WIX, WSP, WBC, WDE, WIX, WAF};
constexpr uint8_t VIEW_IY[16] = {RB, RC, RD, RE, RIYH, RIYL, WIY, RA, WBC, WDE, WIY, WSP, WBC, WDE, WIY, WAF};

// The processor during one call: the record, the bus context and PC, which
// lives in a local so that the compiler can keep it in a register.
struct Cpu {
    Z80State* s;
    void* ctx;
    uint8_t* r; // s->regs.byte
    uint16_t pc;
};

Z80_INLINE uint16_t get16(const uint8_t* r, unsigned off)
{
    uint16_t v;
    std::memcpy(&v, r + off, 2);
    return v;
}
Z80_INLINE void set16(uint8_t* r, unsigned off, unsigned v)
{
    const auto w = static_cast<uint16_t>(v);
    std::memcpy(r + off, &w, 2);
}

// R counts opcode fetches in its low seven bits; bit 7 is only ever loaded.
Z80_INLINE void advance_r(Z80State* s)
{
    s->reg_r = static_cast<uint8_t>((s->reg_r & 0x80) | ((s->reg_r + 1) & 0x7F));
}

Z80_INLINE uint8_t fetch8(Cpu& c) { return emu_fetch_byte(c.ctx, c.pc++); }
Z80_INLINE uint16_t fetch16(Cpu& c)
{
    const uint16_t v = emu_fetch_word(c.ctx, c.pc);
    c.pc = static_cast<uint16_t>(c.pc + 2);
    return v;
}
Z80_INLINE void push(Z80State* s, void* ctx, unsigned v)
{
    const auto sp = static_cast<uint16_t>(get16(s->regs.byte, WSP) - 2);
    set16(s->regs.byte, WSP, sp);
    emu_write_word(ctx, sp, static_cast<uint16_t>(v));
}
Z80_INLINE uint16_t pop(Cpu& c)
{
    const uint16_t sp = get16(c.r, WSP);
    const uint16_t v = emu_read_word(c.ctx, sp);
    set16(c.r, WSP, sp + 2);
    return v;
}
Z80_INLINE void relative_jump(Cpu& c)
{
    const auto e = static_cast<int8_t>(fetch8(c));
    c.pc = static_cast<uint16_t>(c.pc + e);
}

// ---- 8-bit arithmetic and logic on A ---------------------------------------

Z80_INLINE void add_a(uint8_t* r, unsigned v, unsigned carry)
{
    const unsigned a = r[RA], z = a + v + carry, cv = a ^ v ^ z;
    r[RA] = static_cast<uint8_t>(z);
    r[RF] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[z & 0xFF] | (cv & FLAG_H) |
                                 OVERFLOW_TABLE[(cv >> 7) & 3] | ((z >> 8) & FLAG_C));
}
// Subtraction with the result's bits above 7 all set when it went negative,
// so bit 8 of the carry vector is the borrow.
Z80_INLINE unsigned sub_flags(uint8_t* r, unsigned v, unsigned carry)
{
    const unsigned a = r[RA], z = a - v - carry, cv = a ^ v ^ z;
    r[RF] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[z & 0xFF] | (cv & FLAG_H) |
                                 OVERFLOW_TABLE[(cv >> 7) & 3] | ((cv >> 8) & FLAG_C) | FLAG_N);
    return z;
}
Z80_INLINE void sub_a(uint8_t* r, unsigned v, unsigned carry)
{
    r[RA] = static_cast<uint8_t>(sub_flags(r, v, carry));
}
// CP: as SUB without storing; X and Y come from the operand, not the result.
Z80_INLINE void cp_a(uint8_t* r, unsigned v)
{
    sub_flags(r, v, 0);
    r[RF] = static_cast<uint8_t>((r[RF] & ~(FLAG_Y | FLAG_X)) | (v & (FLAG_Y | FLAG_X)));
}
Z80_INLINE void and_a(uint8_t* r, unsigned v)
{
    r[RA] = static_cast<uint8_t>(r[RA] & v);
    r[RF] = static_cast<uint8_t>(SZYXP_FLAGS_TABLE[r[RA]] | FLAG_H);
}
Z80_INLINE void xor_a(uint8_t* r, unsigned v)
{
    r[RA] = static_cast<uint8_t>(r[RA] ^ v);
    r[RF] = SZYXP_FLAGS_TABLE[r[RA]];
}
Z80_INLINE void or_a(uint8_t* r, unsigned v)
{
    r[RA] = static_cast<uint8_t>(r[RA] | v);
    r[RF] = SZYXP_FLAGS_TABLE[r[RA]];
}
// The eight ALU operations by the y field of 0x80-0xBF and 0xC6-0xFE.
Z80_INLINE void alu(uint8_t* r, unsigned y, unsigned v)
{
    switch (y) {
    case 0: add_a(r, v, 0); break;
    case 1: add_a(r, v, r[RF] & FLAG_C); break;
    case 2: sub_a(r, v, 0); break;
    case 3: sub_a(r, v, r[RF] & FLAG_C); break;
    case 4: and_a(r, v); break;
    case 5: xor_a(r, v); break;
    case 6: or_a(r, v); break;
    default: cp_a(r, v); break;
    }
}
// INC and DEC keep C.
Z80_INLINE uint8_t inc8(uint8_t* r, unsigned v)
{
    const unsigned z = v + 1, cv = v ^ z;
    r[RF] = static_cast<uint8_t>((r[RF] & FLAG_C) | (cv & FLAG_H) | OVERFLOW_TABLE[(cv >> 7) & 3] |
                                 SZYX_FLAGS_TABLE[z & 0xFF]);
    return static_cast<uint8_t>(z);
}
Z80_INLINE uint8_t dec8(uint8_t* r, unsigned v)
{
    const unsigned z = v - 1, cv = v ^ z;
    r[RF] = static_cast<uint8_t>((r[RF] & FLAG_C) | (cv & FLAG_H) | OVERFLOW_TABLE[(cv >> 7) & 3] |
                                 SZYX_FLAGS_TABLE[z & 0xFF] | FLAG_N);
    return static_cast<uint8_t>(z);
}

// ---- 16-bit arithmetic -------------------------------------------------------

// ADD HL,rr (or IX, IY): S, Z and P/V kept; Y and X from the high byte.
Z80_INLINE void add16(uint8_t* r, unsigned dst, unsigned v)
{
    const unsigned x = get16(r, dst), z = x + v, cv = x ^ v ^ z;
    set16(r, dst, z);
    r[RF] = static_cast<uint8_t>((r[RF] & (FLAG_S | FLAG_Z | FLAG_PV)) | ((z >> 8) & (FLAG_Y | FLAG_X)) |
                                 ((cv >> 8) & FLAG_H) | ((z >> 16) & FLAG_C));
}
Z80_INLINE void adc_sbc16(uint8_t* r, unsigned v, bool subtract)
{
    const unsigned x = get16(r, WHL), carry = r[RF] & FLAG_C;
    const unsigned z = subtract ? x - v - carry : x + v + carry, cv = x ^ v ^ z;
    set16(r, WHL, z);
    const unsigned szyx = (z & 0xFFFF) ? ((z >> 8) & (FLAG_S | FLAG_Y | FLAG_X)) : FLAG_Z;
    r[RF] = static_cast<uint8_t>(szyx | ((cv >> 8) & FLAG_H) | OVERFLOW_TABLE[(cv >> 15) & 3] |
                                 ((cv >> 16) & FLAG_C) | (subtract ? FLAG_N : 0));
}

// ---- CB page -------------------------------------------------------------------

// Rotates and shifts by the y field of CB 00-3F: RLC RRC RL RR SLA SRA SLL SRL.
Z80_INLINE uint8_t shift(uint8_t* r, unsigned y, unsigned v)
{
    unsigned res, carry;
    switch (y) {
    case 0: res = (v << 1) | (v >> 7); carry = v >> 7; break;
    case 1: res = (v >> 1) | (v << 7); carry = v & 1; break;
    case 2: res = (v << 1) | (r[RF] & FLAG_C); carry = v >> 7; break;
    case 3: res = (v >> 1) | ((r[RF] & FLAG_C) << 7); carry = v & 1; break;
    case 4: res = v << 1; carry = v >> 7; break;
    case 5: res = (v >> 1) | (v & 0x80); carry = v & 1; break;
    case 6: res = (v << 1) | 1; carry = v >> 7; break;
    default: res = v >> 1; carry = v & 1; break;
    }
    r[RF] = static_cast<uint8_t>(SZYXP_FLAGS_TABLE[res & 0xFF] | carry);
    return static_cast<uint8_t>(res);
}
// BIT: Z and P/V when the bit is clear, S only for a set bit 7; X and Y come
// from `xy` (the operand for a register, an address byte for memory).
Z80_INLINE void bit(uint8_t* r, unsigned y, unsigned v, unsigned xy)
{
    const unsigned t = v & (1u << y);
    r[RF] = static_cast<uint8_t>((t ? 0 : (FLAG_Z | FLAG_PV)) | (t & FLAG_S) | (xy & (FLAG_Y | FLAG_X)) |
                                 FLAG_H | (r[RF] & FLAG_C));
}
// The value a CB operation leaves in its operand (BIT leaves it unchanged).
Z80_INLINE uint8_t cb_result(uint8_t* r, unsigned kind, unsigned y, unsigned v)
{
    switch (kind) {
    case OP_SET_R: case OP_SET_MHL: return static_cast<uint8_t>(v | (1u << y));
    case OP_RES_R: case OP_RES_MHL: return static_cast<uint8_t>(v & ~(1u << y));
    default: return shift(r, y, v);
    }
}

// CB b without an index prefix.
Z80_INLINE int execute_cb(Cpu& c, unsigned op)
{
    uint8_t* r = c.r;
    const unsigned kind = CB_INSTRUCTION_TABLE[op], y = (op >> 3) & 7, z = op & 7;
    switch (kind) {
    case OP_BIT_R:
        bit(r, y, r[VIEW_HL[z]], r[VIEW_HL[z]]);
        return KIND_CYCLES[OP_BIT_R];
    case OP_BIT_MHL:
        bit(r, y, emu_read_byte(c.ctx, get16(r, WHL)), r[RL]);
        return KIND_CYCLES[OP_BIT_MHL];
    case OP_RLC_MHL: case OP_RRC_MHL: case OP_RL_MHL: case OP_RR_MHL: case OP_SLA_MHL:
    case OP_SRA_MHL: case OP_SLL_MHL: case OP_SRL_MHL: case OP_SET_MHL: case OP_RES_MHL: {
        const uint16_t a = get16(r, WHL);
        emu_write_byte(c.ctx, a, cb_result(r, kind, y, emu_read_byte(c.ctx, a)));
        return KIND_CYCLES[OP_RLC_MHL];
    }
    default:
        r[VIEW_HL[z]] = cb_result(r, kind, y, r[VIEW_HL[z]]);
        return KIND_CYCLES[OP_RLC_R];
    }
}

// DD CB d b / FD CB d b: every operation works on (IX+d). The operation byte
// comes after the displacement; it is read first, without moving PC, then d.
// Forms whose register field is not 6 also copy the result into that register
// of the plain set (B, C, D, E, H, L, A): the processor routes the result over
// its ordinary register bus, so DD CB d 04 loads H, not IXH.
Z80_INLINE int execute_index_cb(Cpu& c, const uint8_t* view)
{
    uint8_t* r = c.r;
    const unsigned op = emu_fetch_byte(c.ctx, static_cast<uint16_t>(c.pc + 1));
    const auto d = static_cast<int8_t>(emu_fetch_byte(c.ctx, c.pc));
    c.pc = static_cast<uint16_t>(c.pc + 2);
    const auto a = static_cast<uint16_t>(get16(r, view[6]) + d);
    const unsigned kind = CB_INSTRUCTION_TABLE[(op & 0xF8) | 6], y = (op >> 3) & 7, z = op & 7;
    const uint8_t v = emu_read_byte(c.ctx, a);
    if (kind == OP_BIT_MHL) {
        bit(r, y, v, a & 0xFF);
        return KIND_CYCLES[OP_BIT_MHL] + 4;
    }
    const uint8_t res = cb_result(r, kind, y, v);
    emu_write_byte(c.ctx, a, res);
    if (z != 6) r[VIEW_HL[z]] = res;
    return KIND_CYCLES[OP_RLC_MHL] + 4;
}

// ---- ED page -------------------------------------------------------------------

// Block input/output flags: S, Z, Y, X from the new B, N from bit 7 of the
// byte moved, H and C from the carry of k, P from the parity of (k & 7) ^ B.
Z80_INLINE void block_io_flags(uint8_t* r, unsigned v, unsigned k)
{
    const unsigned b = r[RB];
    r[RF] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[b] | ((v >> 6) & FLAG_N) | (k > 255 ? FLAG_H | FLAG_C : 0) |
                                 (SZYXP_FLAGS_TABLE[(k & 7) ^ b] & FLAG_PV));
}

Z80_INLINE int execute_ed(Cpu& c, unsigned op)
{
    Z80State* s = c.s;
    uint8_t* r = c.r;
    const unsigned kind = ED_INSTRUCTION_TABLE[op], y = (op >> 3) & 7, p = (op >> 4) & 3;
    // Block instructions step HL (and DE) up when bit 3 of the opcode is clear.
    const unsigned dir = (op & 8) ? 0xFFFFu : 1u;
    switch (kind) {
    case OP_IN_R_C: {
        const uint8_t v = emu_sysio_input(c.ctx, r[RC]);
        if (y != 6) r[VIEW_HL[y]] = v;
        r[RF] = static_cast<uint8_t>((r[RF] & FLAG_C) | SZYXP_FLAGS_TABLE[v]);
        return KIND_CYCLES[OP_IN_R_C];
    }
    case OP_OUT_C_R:
        emu_sysio_output(c.ctx, r[RC], y == 6 ? 0 : r[VIEW_HL[y]]);
        return KIND_CYCLES[OP_OUT_C_R];
    case OP_SBC_HL_RR:
        adc_sbc16(r, get16(r, VIEW_HL[8 + p]), true);
        return KIND_CYCLES[OP_SBC_HL_RR];
    case OP_ADC_HL_RR:
        adc_sbc16(r, get16(r, VIEW_HL[8 + p]), false);
        return KIND_CYCLES[OP_ADC_HL_RR];
    case OP_LD_MNN_RR:
        emu_write_word(c.ctx, fetch16(c), get16(r, VIEW_HL[8 + p]));
        return KIND_CYCLES[OP_LD_MNN_RR];
    case OP_LD_RR_MNN:
        set16(r, VIEW_HL[8 + p], emu_read_word(c.ctx, fetch16(c)));
        return KIND_CYCLES[OP_LD_RR_MNN];
    case OP_NEG: {
        const unsigned v = r[RA], z = 0u - v, cv = v ^ z;
        r[RA] = static_cast<uint8_t>(z);
        r[RF] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[z & 0xFF] | (cv & FLAG_H) | OVERFLOW_TABLE[(cv >> 7) & 3] |
                                     ((cv >> 8) & FLAG_C) | FLAG_N);
        return KIND_CYCLES[OP_NEG];
    }
    case OP_RETI_RETN:
        s->iff1 = s->iff2;
        c.pc = pop(c);
        return KIND_CYCLES[OP_RETI_RETN];
    case OP_IM:
        s->im = (op & 0x10) ? ((op & 8) ? 2 : 1) : 0;
        return KIND_CYCLES[OP_IM];
    case OP_LD_IR_A:
        if (op & 8) s->reg_r = r[RA];
        else s->reg_i = r[RA];
        return KIND_CYCLES[OP_LD_IR_A];
    case OP_LD_A_IR:
        r[RA] = (op & 8) ? s->reg_r : s->reg_i;
        r[RF] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[r[RA]] | (s->iff2 ? FLAG_PV : 0) | (r[RF] & FLAG_C));
        return KIND_CYCLES[OP_LD_A_IR];
    case OP_RLD_RRD: {
        const uint16_t a = get16(r, WHL);
        const unsigned n = emu_read_byte(c.ctx, a), acc = r[RA];
        unsigned m;
        if (op & 8) { // RLD
            m = (n << 4) | (acc & 0x0F);
            r[RA] = static_cast<uint8_t>((acc & 0xF0) | (n >> 4));
        } else { // RRD
            m = (acc << 4) | (n >> 4);
            r[RA] = static_cast<uint8_t>((acc & 0xF0) | (n & 0x0F));
        }
        emu_write_byte(c.ctx, a, static_cast<uint8_t>(m));
        r[RF] = static_cast<uint8_t>((r[RF] & FLAG_C) | SZYXP_FLAGS_TABLE[r[RA]]);
        return KIND_CYCLES[OP_RLD_RRD];
    }
    case OP_LDI_LDD:
    case OP_LDIR_LDDR: {
        const uint16_t hl = get16(r, WHL), de = get16(r, WDE);
        const uint8_t n = emu_read_byte(c.ctx, hl);
        emu_write_byte(c.ctx, de, n);
        set16(r, WHL, hl + dir);
        set16(r, WDE, de + dir);
        const uint16_t bc = static_cast<uint16_t>(get16(r, WBC) - 1);
        set16(r, WBC, bc);
        const unsigned k = r[RA] + n;
        r[RF] = static_cast<uint8_t>((r[RF] & (FLAG_S | FLAG_Z | FLAG_C)) | (bc ? FLAG_PV : 0) | (k & FLAG_X) |
                                     ((k & 0x02) << 4));
        if (kind == OP_LDIR_LDDR && bc) {
            c.pc = static_cast<uint16_t>(c.pc - 2);
            return 21;
        }
        return KIND_CYCLES[OP_LDI_LDD];
    }
    case OP_CPI_CPD:
    case OP_CPIR_CPDR: {
        const uint16_t hl = get16(r, WHL);
        const unsigned n = emu_read_byte(c.ctx, hl), a = r[RA], z = a - n;
        set16(r, WHL, hl + dir);
        const uint16_t bc = static_cast<uint16_t>(get16(r, WBC) - 1);
        set16(r, WBC, bc);
        const unsigned h = (a ^ n ^ z) & FLAG_H, m = h ? z - 1 : z;
        r[RF] = static_cast<uint8_t>((SZYX_FLAGS_TABLE[z & 0xFF] & (FLAG_S | FLAG_Z)) | h | (bc ? FLAG_PV : 0) |
                                     (m & FLAG_X) | ((m & 0x02) << 4) | FLAG_N | (r[RF] & FLAG_C));
        if (kind == OP_CPIR_CPDR && bc && (z & 0xFF)) {
            c.pc = static_cast<uint16_t>(c.pc - 2);
            return 21;
        }
        return KIND_CYCLES[OP_CPI_CPD];
    }
    case OP_INI_IND:
    case OP_INIR_INDR: {
        const uint16_t hl = get16(r, WHL);
        const uint8_t v = emu_sysio_input(c.ctx, r[RC]);
        emu_write_byte(c.ctx, hl, v);
        --r[RB];
        set16(r, WHL, hl + dir);
        block_io_flags(r, v, v + ((r[RC] + dir) & 0xFF));
        if (kind == OP_INIR_INDR && r[RB]) {
            c.pc = static_cast<uint16_t>(c.pc - 2);
            return 21;
        }
        return KIND_CYCLES[OP_INI_IND];
    }
    case OP_OUTI_OUTD:
    case OP_OTIR_OTDR: {
        const uint16_t hl = get16(r, WHL);
        const uint8_t v = emu_read_byte(c.ctx, hl);
        --r[RB];
        set16(r, WHL, hl + dir);
        emu_sysio_output(c.ctx, r[RC], v);
        block_io_flags(r, v, v + r[RL]);
        if (kind == OP_OTIR_OTDR && r[RB]) {
            c.pc = static_cast<uint16_t>(c.pc - 2);
            return 21;
        }
        return KIND_CYCLES[OP_OUTI_OUTD];
    }
    default: // OP_ED_UNDEFINED: the two bytes are a no-op
        return KIND_CYCLES[OP_ED_UNDEFINED];
    }
}

// ---- main page and the decode loop ----------------------------------------------

// Address of the memory operand: (HL), or (IX+d)/(IY+d) with d fetched here.
Z80_INLINE uint16_t operand_address(Cpu& c, const uint8_t* view, bool indexed, int& cycles)
{
    if (!indexed) return get16(c.r, WHL);
    const auto d = static_cast<int8_t>(fetch8(c));
    cycles += 8;
    return static_cast<uint16_t>(get16(c.r, view[6]) + d);
}

Z80_INLINE int execute(Cpu& c, unsigned op)
{
    Z80State* s = c.s;
    uint8_t* r = c.r;
    void* ctx = c.ctx;
    const uint8_t* view = s->view_hl;
    bool indexed = false;
    int cycles = 0;
    if (op == 0) op = fetch8(c);
    for (;;) {
        advance_r(s);
        const unsigned y = (op >> 3) & 7, z = op & 7, p = (op >> 4) & 3;
        switch (INSTRUCTION_TABLE[op]) {
        case OP_NOP:
            return cycles + KIND_CYCLES[OP_NOP];
        case OP_LD_R_R:
            r[view[y]] = r[view[z]];
            return cycles + KIND_CYCLES[OP_LD_R_R];
        case OP_LD_R_N:
            r[view[y]] = fetch8(c);
            return cycles + KIND_CYCLES[OP_LD_R_N];
        case OP_LD_R_MHL: {
            // With (IX+d) the register is still B, C, D, E, H, L or A.
            const uint16_t a = operand_address(c, view, indexed, cycles);
            r[VIEW_HL[y]] = emu_read_byte(ctx, a);
            return cycles + KIND_CYCLES[OP_LD_R_MHL];
        }
        case OP_LD_MHL_R: {
            const uint16_t a = operand_address(c, view, indexed, cycles);
            emu_write_byte(ctx, a, r[VIEW_HL[z]]);
            return cycles + KIND_CYCLES[OP_LD_MHL_R];
        }
        case OP_LD_MHL_N: {
            uint16_t a = get16(r, WHL);
            if (indexed) {
                const auto d = static_cast<int8_t>(fetch8(c));
                a = static_cast<uint16_t>(get16(r, view[6]) + d);
                cycles += 5;
            }
            emu_write_byte(ctx, a, fetch8(c));
            return cycles + KIND_CYCLES[OP_LD_MHL_N];
        }
        case OP_LD_A_MBC:
            r[RA] = emu_read_byte(ctx, get16(r, WBC));
            return cycles + KIND_CYCLES[OP_LD_A_MBC];
        case OP_LD_A_MDE:
            r[RA] = emu_read_byte(ctx, get16(r, WDE));
            return cycles + KIND_CYCLES[OP_LD_A_MDE];
        case OP_LD_A_MNN:
            r[RA] = emu_read_byte(ctx, fetch16(c));
            return cycles + KIND_CYCLES[OP_LD_A_MNN];
        case OP_LD_MBC_A:
            emu_write_byte(ctx, get16(r, WBC), r[RA]);
            return cycles + KIND_CYCLES[OP_LD_MBC_A];
        case OP_LD_MDE_A:
            emu_write_byte(ctx, get16(r, WDE), r[RA]);
            return cycles + KIND_CYCLES[OP_LD_MDE_A];
        case OP_LD_MNN_A:
            emu_write_byte(ctx, fetch16(c), r[RA]);
            return cycles + KIND_CYCLES[OP_LD_MNN_A];
        case OP_LD_RR_NN:
            set16(r, view[8 + p], fetch16(c));
            return cycles + KIND_CYCLES[OP_LD_RR_NN];
        case OP_LD_HL_MNN:
            set16(r, view[6], emu_read_word(ctx, fetch16(c)));
            return cycles + KIND_CYCLES[OP_LD_HL_MNN];
        case OP_LD_MNN_HL:
            emu_write_word(ctx, fetch16(c), get16(r, view[6]));
            return cycles + KIND_CYCLES[OP_LD_MNN_HL];
        case OP_LD_SP_HL:
            set16(r, WSP, get16(r, view[6]));
            return cycles + KIND_CYCLES[OP_LD_SP_HL];
        case OP_PUSH:
            push(s, ctx, get16(r, view[12 + p]));
            return cycles + KIND_CYCLES[OP_PUSH];
        case OP_POP:
            set16(r, view[12 + p], pop(c));
            return cycles + KIND_CYCLES[OP_POP];
        case OP_EX_DE_HL: {
            const uint16_t de = get16(r, WDE);
            set16(r, WDE, get16(r, WHL));
            set16(r, WHL, de);
            return cycles + KIND_CYCLES[OP_EX_DE_HL];
        }
        case OP_EX_AF: {
            const uint16_t af = get16(r, WAF);
            set16(r, WAF, s->alt_regs[3]);
            s->alt_regs[3] = af;
            return cycles + KIND_CYCLES[OP_EX_AF];
        }
        case OP_EXX:
            for (unsigned i = 0; i < 3; ++i) {
                const uint16_t w = get16(r, 2 * i);
                set16(r, 2 * i, s->alt_regs[i]);
                s->alt_regs[i] = w;
            }
            return cycles + KIND_CYCLES[OP_EXX];
        case OP_EX_MSP_HL: {
            const uint16_t sp = get16(r, WSP);
            const uint16_t v = emu_read_word(ctx, sp);
            emu_write_word(ctx, sp, get16(r, view[6]));
            set16(r, view[6], v);
            return cycles + KIND_CYCLES[OP_EX_MSP_HL];
        }
        case OP_ADD_R: case OP_ADC_R: case OP_SUB_R: case OP_SBC_R:
        case OP_AND_R: case OP_XOR_R: case OP_OR_R: case OP_CP_R:
            alu(r, y, r[view[z]]);
            return cycles + KIND_CYCLES[OP_ADD_R];
        case OP_ADD_N: case OP_ADC_N: case OP_SUB_N: case OP_SBC_N:
        case OP_AND_N: case OP_XOR_N: case OP_OR_N: case OP_CP_N:
            alu(r, y, fetch8(c));
            return cycles + KIND_CYCLES[OP_ADD_N];
        case OP_ADD_MHL: case OP_ADC_MHL: case OP_SUB_MHL: case OP_SBC_MHL:
        case OP_AND_MHL: case OP_XOR_MHL: case OP_OR_MHL: case OP_CP_MHL: {
            const uint16_t a = operand_address(c, view, indexed, cycles);
            alu(r, y, emu_read_byte(ctx, a));
            return cycles + KIND_CYCLES[OP_ADD_MHL];
        }
        case OP_INC_R:
            r[view[y]] = inc8(r, r[view[y]]);
            return cycles + KIND_CYCLES[OP_INC_R];
        case OP_DEC_R:
            r[view[y]] = dec8(r, r[view[y]]);
            return cycles + KIND_CYCLES[OP_DEC_R];
        case OP_INC_MHL: {
            const uint16_t a = operand_address(c, view, indexed, cycles);
            emu_write_byte(ctx, a, inc8(r, emu_read_byte(ctx, a)));
            return cycles + KIND_CYCLES[OP_INC_MHL];
        }
        case OP_DEC_MHL: {
            const uint16_t a = operand_address(c, view, indexed, cycles);
            emu_write_byte(ctx, a, dec8(r, emu_read_byte(ctx, a)));
            return cycles + KIND_CYCLES[OP_DEC_MHL];
        }
        case OP_ADD_HL_RR:
            add16(r, view[6], get16(r, view[8 + p]));
            return cycles + KIND_CYCLES[OP_ADD_HL_RR];
        case OP_INC_RR:
            set16(r, view[8 + p], get16(r, view[8 + p]) + 1);
            return cycles + KIND_CYCLES[OP_INC_RR];
        case OP_DEC_RR:
            set16(r, view[8 + p], get16(r, view[8 + p]) - 1);
            return cycles + KIND_CYCLES[OP_DEC_RR];
        case OP_DAA: {
            const unsigned a = r[RA], f = r[RF];
            unsigned d = 0, carry = 0;
            if (a > 0x99 || (f & FLAG_C)) { d = 0x60; carry = FLAG_C; }
            if ((a & 0x0F) > 9 || (f & FLAG_H)) d |= 0x06;
            const unsigned n = ((f & FLAG_N) ? a - d : a + d) & 0xFF;
            r[RA] = static_cast<uint8_t>(n);
            r[RF] = static_cast<uint8_t>((f & FLAG_N) | carry | SZYXP_FLAGS_TABLE[n] | ((a ^ n) & FLAG_H));
            return cycles + KIND_CYCLES[OP_DAA];
        }
        case OP_CPL:
            r[RA] = static_cast<uint8_t>(~r[RA]);
            r[RF] = static_cast<uint8_t>((r[RF] & (FLAG_S | FLAG_Z | FLAG_PV | FLAG_C)) |
                                         (r[RA] & (FLAG_Y | FLAG_X)) | FLAG_H | FLAG_N);
            return cycles + KIND_CYCLES[OP_CPL];
        case OP_SCF:
            r[RF] = static_cast<uint8_t>((r[RF] & (FLAG_S | FLAG_Z | FLAG_PV)) | (r[RA] & (FLAG_Y | FLAG_X)) |
                                         FLAG_C);
            return cycles + KIND_CYCLES[OP_SCF];
        case OP_CCF: {
            const unsigned carry = r[RF] & FLAG_C;
            r[RF] = static_cast<uint8_t>((r[RF] & (FLAG_S | FLAG_Z | FLAG_PV)) | (r[RA] & (FLAG_Y | FLAG_X)) |
                                         (carry << 4) | (carry ^ FLAG_C));
            return cycles + KIND_CYCLES[OP_CCF];
        }
        case OP_RLCA: case OP_RRCA: case OP_RLA: case OP_RRA: {
            // The accumulator rotates keep S, Z and P/V: shift() with its own
            // flags, then the kept bits put back.
            const uint8_t f = r[RF];
            r[RA] = shift(r, y, r[RA]);
            r[RF] = static_cast<uint8_t>((f & (FLAG_S | FLAG_Z | FLAG_PV)) |
                                         (r[RF] & FLAG_C) | (r[RA] & (FLAG_Y | FLAG_X)));
            return cycles + KIND_CYCLES[OP_RLCA];
        }
        case OP_HALT:
            // PC already points past the HALT; the processor now idles until
            // an interrupt is accepted (see z80emulate).
            s->status |= Z80_STATUS_HALTED;
            return cycles + KIND_CYCLES[OP_HALT];
        case OP_DI:
            s->iff1 = s->iff2 = 0;
            return cycles + KIND_CYCLES[OP_DI];
        case OP_EI:
            s->iff1 = s->iff2 = 1;
            return cycles + KIND_CYCLES[OP_EI];
        case OP_JP:
            c.pc = fetch16(c);
            return cycles + KIND_CYCLES[OP_JP];
        case OP_JP_CC:
            if (condition_holds(r[RF], y)) c.pc = fetch16(c);
            else c.pc = static_cast<uint16_t>(c.pc + 2);
            return cycles + KIND_CYCLES[OP_JP_CC];
        case OP_JR:
            relative_jump(c);
            return cycles + KIND_CYCLES[OP_JR];
        case OP_JR_CC:
            if (condition_holds(r[RF], y & 3)) {
                relative_jump(c);
                return cycles + KIND_CYCLES[OP_JR_CC] + 5;
            }
            ++c.pc;
            return cycles + KIND_CYCLES[OP_JR_CC];
        case OP_JP_HL:
            c.pc = get16(r, view[6]);
            return cycles + KIND_CYCLES[OP_JP_HL];
        case OP_DJNZ:
            if (--r[RB]) {
                relative_jump(c);
                return cycles + KIND_CYCLES[OP_DJNZ] + 5;
            }
            ++c.pc;
            return cycles + KIND_CYCLES[OP_DJNZ];
        case OP_CALL: {
            const uint16_t nn = fetch16(c);
            push(s, ctx, c.pc);
            c.pc = nn;
            return cycles + KIND_CYCLES[OP_CALL];
        }
        case OP_CALL_CC:
            if (condition_holds(r[RF], y)) {
                const uint16_t nn = fetch16(c);
                push(s, ctx, c.pc);
                c.pc = nn;
                return cycles + KIND_CYCLES[OP_CALL_CC] + 7;
            }
            c.pc = static_cast<uint16_t>(c.pc + 2);
            return cycles + KIND_CYCLES[OP_CALL_CC];
        case OP_RET:
            c.pc = pop(c);
            return cycles + KIND_CYCLES[OP_RET];
        case OP_RET_CC:
            if (condition_holds(r[RF], y)) {
                c.pc = pop(c);
                return cycles + KIND_CYCLES[OP_RET_CC] + 6;
            }
            return cycles + KIND_CYCLES[OP_RET_CC];
        case OP_RST:
            push(s, ctx, c.pc);
            c.pc = RST_TABLE[y];
            return cycles + KIND_CYCLES[OP_RST];
        case OP_IN_A_N:
            r[RA] = emu_sysio_input(ctx, fetch8(c));
            return cycles + KIND_CYCLES[OP_IN_A_N];
        case OP_OUT_N_A:
            emu_sysio_output(ctx, fetch8(c), r[RA]);
            return cycles + KIND_CYCLES[OP_OUT_N_A];
        case OP_PREFIX_DD:
        case OP_PREFIX_FD:
            // A prefix followed by another prefix (DD, FD or ED) is dropped
            // after costing its 4 cycles, and the next call starts again at
            // the new prefix: the last of a run of DD/FD decides the view, and
            // an ED instruction after DD/FD runs as if unprefixed. Ending the
            // call there keeps every call within 23 cycles, even over memory
            // that is all DD bytes.
            view = (op == 0xDD) ? s->view_ix : s->view_iy;
            indexed = true;
            cycles += 4;
            op = fetch8(c);
            if (op == 0xDD || op == 0xFD || op == 0xED) {
                c.pc = static_cast<uint16_t>(c.pc - 1);
                return cycles;
            }
            continue;
        case OP_PREFIX_ED: {
            // ED cancels an index prefix: its instructions always use HL.
            const unsigned next = fetch8(c);
            advance_r(s);
            return cycles + execute_ed(c, next);
        }
        case OP_PREFIX_CB:
            if (indexed) return cycles + execute_index_cb(c, view);
            op = fetch8(c);
            advance_r(s);
            return cycles + execute_cb(c, op);
        default:
            __builtin_unreachable(); // the main table holds no other kinds
        }
    }
}

} // namespace

void Z80Reset(Z80State* state)
{
    state->status = 0;
    set16(state->regs.byte, WAF, 0xFFFF);
    set16(state->regs.byte, WSP, 0xFFFF);
    state->pc = 0;
    state->reg_i = 0;
    state->iff1 = state->iff2 = 0;
    state->im = 0;
    std::memcpy(state->view_hl, VIEW_HL, sizeof VIEW_HL);
    std::memcpy(state->view_ix, VIEW_IX, sizeof VIEW_IX);
    std::memcpy(state->view_iy, VIEW_IY, sizeof VIEW_IY);
}

int Z80Interrupt(Z80State* state, int data, void* context)
{
    // A refused request changes nothing: in particular a processor halted
    // with interrupts disabled (DI; HALT) stays halted.
    if (!state->iff1) return 0;
    state->status = 0; // ends a HALT; the pushed PC is already past it
    state->iff1 = state->iff2 = 0;
    advance_r(state);
    switch (state->im) {
    case 0:
        // The byte on the bus is executed in place of the next opcode (an
        // RST pushes the interrupted address); 0 means "fetch at PC".
        return z80emulate(state, data & 0xFF, context);
    case 1:
        push(state, context, state->pc);
        state->pc = 0x0038;
        return 13;
    default:
        push(state, context, state->pc);
        state->pc = emu_read_word(context, static_cast<uint16_t>((state->reg_i << 8) | (data & 0xFF)));
        return 19;
    }
}

int Z80NonMaskableInterrupt(Z80State* state, void* context)
{
    state->status = 0;
    state->iff2 = state->iff1;
    state->iff1 = 0;
    advance_r(state);
    push(state, context, state->pc);
    state->pc = 0x0066;
    return 11;
}

int z80emulate(Z80State* state, int opcode, void* context)
{
    if (state->status & Z80_STATUS_HALTED) [[unlikely]] {
        // A halted Z80 keeps running internal NOPs: 4 cycles and one refresh
        // step each, without touching the bus.
        advance_r(state);
        return 4;
    }
    Cpu c{state, context, state->regs.byte, state->pc};
    const int cycles = execute(c, static_cast<unsigned>(opcode) & 0xFF);
    state->pc = c.pc;
    return cycles;
}
