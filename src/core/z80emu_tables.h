// Z80 processor core: the constant tables. Kind tables map an opcode byte of
// each page (main, CB, ED) to the handler that serves its whole family; the
// flag tables give S, Z, Y, X and parity of a byte value; the condition tables
// decode the cc field of conditional jumps, calls and returns; the cycle table
// gives the clock count of each kind. Shared by the core and its tests.
#pragma once
#include <array>
#include <cstdint>

namespace z80 {

// Instruction kinds, numbered as the kind tables store them.
enum Kind : uint8_t {
    OP_LD_R_R, OP_LD_R_N, OP_LD_R_MHL, OP_LD_MHL_R, OP_LD_MHL_N, OP_LD_A_MBC, OP_LD_A_MDE,
    OP_LD_A_MNN, OP_LD_MBC_A, OP_LD_MDE_A, OP_LD_MNN_A, OP_LD_A_IR, OP_LD_IR_A, OP_LD_RR_NN,
    OP_LD_HL_MNN, OP_LD_RR_MNN, OP_LD_MNN_HL, OP_LD_MNN_RR, OP_LD_SP_HL, OP_PUSH, OP_POP,
    OP_EX_DE_HL, OP_EX_AF, OP_EXX, OP_EX_MSP_HL, OP_LDI_LDD, OP_LDIR_LDDR, OP_CPI_CPD,
    OP_CPIR_CPDR, OP_ADD_R, OP_ADD_N, OP_ADD_MHL, OP_ADC_R, OP_ADC_N, OP_ADC_MHL, OP_SUB_R,
    OP_SUB_N, OP_SUB_MHL, OP_SBC_R, OP_SBC_N, OP_SBC_MHL, OP_AND_R, OP_AND_N, OP_AND_MHL,
    OP_XOR_R, OP_XOR_N, OP_XOR_MHL, OP_OR_R, OP_OR_N, OP_OR_MHL, OP_CP_R, OP_CP_N, OP_CP_MHL,
    OP_INC_R, OP_INC_MHL, OP_DEC_R, OP_DEC_MHL, OP_ADD_HL_RR, OP_ADC_HL_RR, OP_SBC_HL_RR,
    OP_INC_RR, OP_DEC_RR, OP_DAA, OP_CPL, OP_NEG, OP_CCF, OP_SCF, OP_NOP, OP_HALT, OP_DI,
    OP_EI, OP_IM, OP_RLCA, OP_RLA, OP_RRCA, OP_RRA, OP_RLC_R, OP_RLC_MHL, OP_RL_R, OP_RL_MHL,
    OP_RRC_R, OP_RRC_MHL, OP_RR_R, OP_RR_MHL, OP_SLA_R, OP_SLA_MHL, OP_SLL_R, OP_SLL_MHL,
    OP_SRA_R, OP_SRA_MHL, OP_SRL_R, OP_SRL_MHL, OP_RLD_RRD, OP_BIT_R, OP_BIT_MHL, OP_SET_R,
    OP_SET_MHL, OP_RES_R, OP_RES_MHL, OP_JP, OP_JP_CC, OP_JR, OP_JR_CC, OP_JP_HL, OP_DJNZ,
    OP_CALL, OP_CALL_CC, OP_RET, OP_RET_CC, OP_RETI_RETN, OP_RST, OP_IN_A_N, OP_IN_R_C,
    OP_INI_IND, OP_INIR_INDR, OP_OUT_N_A, OP_OUT_C_R, OP_OUTI_OUTD, OP_OTIR_OTDR,
    OP_PREFIX_CB, OP_PREFIX_DD, OP_PREFIX_FD, OP_PREFIX_ED,
    OP_ED_UNDEFINED, // only in the ED table: two bytes, 8 cycles, no effect
    OP_KIND_COUNT
};
static_assert(OP_RLC_R == 76 && OP_JP == 99 && OP_PREFIX_ED == 122 && OP_ED_UNDEFINED == 123);

// Bits of F.
inline constexpr uint8_t FLAG_S = 0x80, FLAG_Z = 0x40, FLAG_Y = 0x20, FLAG_H = 0x10,
                         FLAG_X = 0x08, FLAG_PV = 0x04, FLAG_N = 0x02, FLAG_C = 0x01;

// S, Y and X copied from a byte value, Z when it is zero.
inline constexpr std::array<uint8_t, 256> SZYX_FLAGS_TABLE = [] {
    std::array<uint8_t, 256> t{};
    for (int n = 0; n < 256; ++n)
        t[n] = static_cast<uint8_t>((n & 0xA8) | (n == 0 ? FLAG_Z : 0));
    return t;
}();
// The same plus P when the value has an even number of set bits.
inline constexpr std::array<uint8_t, 256> SZYXP_FLAGS_TABLE = [] {
    std::array<uint8_t, 256> t{};
    for (int n = 0; n < 256; ++n) {
        int ones = 0;
        for (int b = n; b; b >>= 1) ones += b & 1;
        t[n] = static_cast<uint8_t>(SZYX_FLAGS_TABLE[n] | ((ones & 1) ? 0 : FLAG_PV));
    }
    return t;
}();
static_assert(SZYX_FLAGS_TABLE[0x00] == 0x40 && SZYX_FLAGS_TABLE[0xFF] == 0xA8);
static_assert(SZYXP_FLAGS_TABLE[0x00] == 0x44 && SZYXP_FLAGS_TABLE[0x01] == 0x00);
static_assert(SZYXP_FLAGS_TABLE[0x81] == 0x84 && SZYXP_FLAGS_TABLE[0x28] == 0x2C);

// Overflow from the carry vector c = a ^ b ^ result: indexed by the carries
// into and out of the sign bit, it is set when they differ.
inline constexpr uint8_t OVERFLOW_TABLE[4] = {0, FLAG_PV, FLAG_PV, 0};

inline constexpr uint8_t RST_TABLE[8] = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38};

// Condition cc (NZ, Z, NC, C, PO, PE, P, M) holds when
// ((F ^ XOR_CONDITION_TABLE[cc]) & AND_CONDITION_TABLE[cc]) != 0.
inline constexpr uint8_t AND_CONDITION_TABLE[8] = {FLAG_Z, FLAG_Z, FLAG_C, FLAG_C,
                                                  FLAG_PV, FLAG_PV, FLAG_S, FLAG_S};
inline constexpr uint8_t XOR_CONDITION_TABLE[8] = {FLAG_Z, 0, FLAG_C, 0, FLAG_PV, 0, FLAG_S, 0};
constexpr bool condition_holds(uint8_t f, unsigned cc)
{
    return ((f ^ XOR_CONDITION_TABLE[cc]) & AND_CONDITION_TABLE[cc]) != 0;
}
static_assert(condition_holds(0x00, 0) && !condition_holds(FLAG_Z, 0) && condition_holds(FLAG_C, 3));
static_assert(condition_holds(0x00, 4) && condition_holds(FLAG_S, 7) && !condition_holds(FLAG_S, 6));

// Clock cycles of each kind without a DD or FD prefix, the CB or ED byte
// included; the not-taken count for conditional jumps, calls and returns and
// the count of the last iteration for repeating block instructions (a taken
// branch or a repeat adds the extra cycles in its handler). A DD or FD prefix
// adds 4; an (IX+d) or (IY+d) operand adds 8 more (5 for LD (IX+d),n, whose
// displacement fetch overlaps the immediate; 4 for the indexed CB forms,
// whose displacement comes before the operation byte). The prefix kinds cost
// 0 here: their 4 cycles are counted where the prefix byte is consumed.
inline constexpr std::array<uint8_t, OP_KIND_COUNT> KIND_CYCLES = [] {
    std::array<uint8_t, OP_KIND_COUNT> t{};
    auto set = [&t](std::initializer_list<Kind> kinds, uint8_t cycles) {
        for (Kind k : kinds) t[k] = cycles;
    };
    set({OP_LD_R_R, OP_NOP, OP_HALT, OP_DI, OP_EI, OP_EX_DE_HL, OP_EX_AF, OP_EXX, OP_JP_HL,
         OP_DAA, OP_CPL, OP_SCF, OP_CCF, OP_RLCA, OP_RRCA, OP_RLA, OP_RRA, OP_INC_R, OP_DEC_R,
         OP_ADD_R, OP_ADC_R, OP_SUB_R, OP_SBC_R, OP_AND_R, OP_XOR_R, OP_OR_R, OP_CP_R}, 4);
    set({OP_LD_R_N, OP_ADD_N, OP_ADC_N, OP_SUB_N, OP_SBC_N, OP_AND_N, OP_XOR_N, OP_OR_N,
         OP_CP_N, OP_LD_A_MBC, OP_LD_A_MDE, OP_LD_MBC_A, OP_LD_MDE_A, OP_LD_R_MHL,
         OP_LD_MHL_R, OP_ADD_MHL, OP_ADC_MHL, OP_SUB_MHL, OP_SBC_MHL, OP_AND_MHL, OP_XOR_MHL,
         OP_OR_MHL, OP_CP_MHL, OP_JR_CC}, 7);
    set({OP_LD_MHL_N, OP_LD_RR_NN, OP_POP, OP_RET, OP_JP, OP_JP_CC, OP_CALL_CC}, 10);
    set({OP_INC_MHL, OP_DEC_MHL, OP_PUSH, OP_RST, OP_ADD_HL_RR, OP_IN_A_N, OP_OUT_N_A}, 11);
    set({OP_LD_A_MNN, OP_LD_MNN_A}, 13);
    set({OP_LD_HL_MNN, OP_LD_MNN_HL, OP_LDI_LDD, OP_LDIR_LDDR, OP_CPI_CPD, OP_CPIR_CPDR,
         OP_INI_IND, OP_INIR_INDR, OP_OUTI_OUTD, OP_OTIR_OTDR}, 16);
    set({OP_LD_SP_HL, OP_INC_RR, OP_DEC_RR}, 6);
    set({OP_EX_MSP_HL}, 19);
    set({OP_JR}, 12);
    set({OP_DJNZ}, 8);
    set({OP_CALL}, 17);
    set({OP_RET_CC}, 5);
    set({OP_LD_A_IR, OP_LD_IR_A}, 9);
    set({OP_NEG, OP_IM, OP_ED_UNDEFINED}, 8);
    set({OP_RETI_RETN}, 14);
    set({OP_ADC_HL_RR, OP_SBC_HL_RR}, 15);
    set({OP_LD_RR_MNN, OP_LD_MNN_RR}, 20);
    set({OP_RLC_R, OP_RL_R, OP_RRC_R, OP_RR_R, OP_SLA_R, OP_SLL_R, OP_SRA_R, OP_SRL_R,
         OP_BIT_R, OP_SET_R, OP_RES_R}, 8);
    set({OP_RLC_MHL, OP_RL_MHL, OP_RRC_MHL, OP_RR_MHL, OP_SLA_MHL, OP_SLL_MHL, OP_SRA_MHL,
         OP_SRL_MHL, OP_SET_MHL, OP_RES_MHL}, 15);
    set({OP_BIT_MHL}, 12);
    set({OP_RLD_RRD}, 18);
    set({OP_IN_R_C, OP_OUT_C_R}, 12);
    return t;
}();
// Every executable kind has a count; only the prefixes are free.
static_assert([] {
    for (int k = 0; k < OP_KIND_COUNT; ++k)
        if ((KIND_CYCLES[k] == 0) != (k >= OP_PREFIX_CB && k <= OP_PREFIX_ED)) return false;
    return true;
}());
static_assert(KIND_CYCLES[OP_EX_MSP_HL] == 19 && KIND_CYCLES[OP_BIT_MHL] == 12);

// Alias that keeps the ED grid readable.
inline constexpr uint8_t XX = OP_ED_UNDEFINED;

// The kind grids. Above each row of 16 kinds are the mnemonics of the same 16
// opcodes (the unprefixed form: after DD or FD, H, L and (HL) read IXH, IXL
// and (IX+d), and likewise for IY).
// Main page: kind of every opcode byte.
inline constexpr uint8_t INSTRUCTION_TABLE[256] = {
    // 00: NOP           LD BC,nn      LD (BC),A     INC BC        INC B         DEC B         LD B,n        RLCA          EX AF,AF'     ADD HL,BC     LD A,(BC)     DEC BC        INC C         DEC C         LD C,n        RRCA
    /* 00 */ OP_NOP,       OP_LD_RR_NN,  OP_LD_MBC_A,  OP_INC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_RLCA,      OP_EX_AF,     OP_ADD_HL_RR, OP_LD_A_MBC,  OP_DEC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_RRCA,
    // 10: DJNZ e        LD DE,nn      LD (DE),A     INC DE        INC D         DEC D         LD D,n        RLA           JR e          ADD HL,DE     LD A,(DE)     DEC DE        INC E         DEC E         LD E,n        RRA
    /* 10 */ OP_DJNZ,      OP_LD_RR_NN,  OP_LD_MDE_A,  OP_INC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_RLA,       OP_JR,        OP_ADD_HL_RR, OP_LD_A_MDE,  OP_DEC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_RRA,
    // 20: JR NZ,e       LD HL,nn      LD (nn),HL    INC HL        INC H         DEC H         LD H,n        DAA           JR Z,e        ADD HL,HL     LD HL,(nn)    DEC HL        INC L         DEC L         LD L,n        CPL
    /* 20 */ OP_JR_CC,     OP_LD_RR_NN,  OP_LD_MNN_HL, OP_INC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_DAA,       OP_JR_CC,     OP_ADD_HL_RR, OP_LD_HL_MNN, OP_DEC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_CPL,
    // 30: JR NC,e       LD SP,nn      LD (nn),A     INC SP        INC (HL)      DEC (HL)      LD (HL),n     SCF           JR C,e        ADD HL,SP     LD A,(nn)     DEC SP        INC A         DEC A         LD A,n        CCF
    /* 30 */ OP_JR_CC,     OP_LD_RR_NN,  OP_LD_MNN_A,  OP_INC_RR,    OP_INC_MHL,   OP_DEC_MHL,   OP_LD_MHL_N,  OP_SCF,       OP_JR_CC,     OP_ADD_HL_RR, OP_LD_A_MNN,  OP_DEC_RR,    OP_INC_R,     OP_DEC_R,     OP_LD_R_N,    OP_CCF,
    // 40: LD B,B        LD B,C        LD B,D        LD B,E        LD B,H        LD B,L        LD B,(HL)     LD B,A        LD C,B        LD C,C        LD C,D        LD C,E        LD C,H        LD C,L        LD C,(HL)     LD C,A
    /* 40 */ OP_NOP,       OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_MHL,  OP_LD_R_R,    OP_LD_R_R,    OP_NOP,       OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_MHL,  OP_LD_R_R,
    // 50: LD D,B        LD D,C        LD D,D        LD D,E        LD D,H        LD D,L        LD D,(HL)     LD D,A        LD E,B        LD E,C        LD E,D        LD E,E        LD E,H        LD E,L        LD E,(HL)     LD E,A
    /* 50 */ OP_LD_R_R,    OP_LD_R_R,    OP_NOP,       OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_MHL,  OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_NOP,       OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_MHL,  OP_LD_R_R,
    // 60: LD H,B        LD H,C        LD H,D        LD H,E        LD H,H        LD H,L        LD H,(HL)     LD H,A        LD L,B        LD L,C        LD L,D        LD L,E        LD L,H        LD L,L        LD L,(HL)     LD L,A
    /* 60 */ OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_NOP,       OP_LD_R_R,    OP_LD_R_MHL,  OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_NOP,       OP_LD_R_MHL,  OP_LD_R_R,
    // 70: LD (HL),B     LD (HL),C     LD (HL),D     LD (HL),E     LD (HL),H     LD (HL),L     HALT          LD (HL),A     LD A,B        LD A,C        LD A,D        LD A,E        LD A,H        LD A,L        LD A,(HL)     LD A,A
    /* 70 */ OP_LD_MHL_R,  OP_LD_MHL_R,  OP_LD_MHL_R,  OP_LD_MHL_R,  OP_LD_MHL_R,  OP_LD_MHL_R,  OP_HALT,      OP_LD_MHL_R,  OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_R,    OP_LD_R_MHL,  OP_NOP,
    // 80: ADD A,B       ADD A,C       ADD A,D       ADD A,E       ADD A,H       ADD A,L       ADD A,(HL)    ADD A,A       ADC A,B       ADC A,C       ADC A,D       ADC A,E       ADC A,H       ADC A,L       ADC A,(HL)    ADC A,A
    /* 80 */ OP_ADD_R,     OP_ADD_R,     OP_ADD_R,     OP_ADD_R,     OP_ADD_R,     OP_ADD_R,     OP_ADD_MHL,   OP_ADD_R,     OP_ADC_R,     OP_ADC_R,     OP_ADC_R,     OP_ADC_R,     OP_ADC_R,     OP_ADC_R,     OP_ADC_MHL,   OP_ADC_R,
    // 90: SUB B         SUB C         SUB D         SUB E         SUB H         SUB L         SUB (HL)      SUB A         SBC A,B       SBC A,C       SBC A,D       SBC A,E       SBC A,H       SBC A,L       SBC A,(HL)    SBC A,A
    /* 90 */ OP_SUB_R,     OP_SUB_R,     OP_SUB_R,     OP_SUB_R,     OP_SUB_R,     OP_SUB_R,     OP_SUB_MHL,   OP_SUB_R,     OP_SBC_R,     OP_SBC_R,     OP_SBC_R,     OP_SBC_R,     OP_SBC_R,     OP_SBC_R,     OP_SBC_MHL,   OP_SBC_R,
    // A0: AND B         AND C         AND D         AND E         AND H         AND L         AND (HL)      AND A         XOR B         XOR C         XOR D         XOR E         XOR H         XOR L         XOR (HL)      XOR A
    /* A0 */ OP_AND_R,     OP_AND_R,     OP_AND_R,     OP_AND_R,     OP_AND_R,     OP_AND_R,     OP_AND_MHL,   OP_AND_R,     OP_XOR_R,     OP_XOR_R,     OP_XOR_R,     OP_XOR_R,     OP_XOR_R,     OP_XOR_R,     OP_XOR_MHL,   OP_XOR_R,
    // B0: OR B          OR C          OR D          OR E          OR H          OR L          OR (HL)       OR A          CP B          CP C          CP D          CP E          CP H          CP L          CP (HL)       CP A
    /* B0 */ OP_OR_R,      OP_OR_R,      OP_OR_R,      OP_OR_R,      OP_OR_R,      OP_OR_R,      OP_OR_MHL,    OP_OR_R,      OP_CP_R,      OP_CP_R,      OP_CP_R,      OP_CP_R,      OP_CP_R,      OP_CP_R,      OP_CP_MHL,    OP_CP_R,
    // C0: RET NZ        POP BC        JP NZ,nn      JP nn         CALL NZ,nn    PUSH BC       ADD A,n       RST 00h       RET Z         RET           JP Z,nn       prefix CB     CALL Z,nn     CALL nn       ADC A,n       RST 08h
    /* C0 */ OP_RET_CC,    OP_POP,       OP_JP_CC,     OP_JP,        OP_CALL_CC,   OP_PUSH,      OP_ADD_N,     OP_RST,       OP_RET_CC,    OP_RET,       OP_JP_CC,     OP_PREFIX_CB, OP_CALL_CC,   OP_CALL,      OP_ADC_N,     OP_RST,
    // D0: RET NC        POP DE        JP NC,nn      OUT (n),A     CALL NC,nn    PUSH DE       SUB n         RST 10h       RET C         EXX           JP C,nn       IN A,(n)      CALL C,nn     prefix DD     SBC A,n       RST 18h
    /* D0 */ OP_RET_CC,    OP_POP,       OP_JP_CC,     OP_OUT_N_A,   OP_CALL_CC,   OP_PUSH,      OP_SUB_N,     OP_RST,       OP_RET_CC,    OP_EXX,       OP_JP_CC,     OP_IN_A_N,    OP_CALL_CC,   OP_PREFIX_DD, OP_SBC_N,     OP_RST,
    // E0: RET PO        POP HL        JP PO,nn      EX (SP),HL    CALL PO,nn    PUSH HL       AND n         RST 20h       RET PE        JP (HL)       JP PE,nn      EX DE,HL      CALL PE,nn    prefix ED     XOR n         RST 28h
    /* E0 */ OP_RET_CC,    OP_POP,       OP_JP_CC,     OP_EX_MSP_HL, OP_CALL_CC,   OP_PUSH,      OP_AND_N,     OP_RST,       OP_RET_CC,    OP_JP_HL,     OP_JP_CC,     OP_EX_DE_HL,  OP_CALL_CC,   OP_PREFIX_ED, OP_XOR_N,     OP_RST,
    // F0: RET P         POP AF        JP P,nn       DI            CALL P,nn     PUSH AF       OR n          RST 30h       RET M         LD SP,HL      JP M,nn       EI            CALL M,nn     prefix FD     CP n          RST 38h
    /* F0 */ OP_RET_CC,    OP_POP,       OP_JP_CC,     OP_DI,        OP_CALL_CC,   OP_PUSH,      OP_OR_N,      OP_RST,       OP_RET_CC,    OP_LD_SP_HL,  OP_JP_CC,     OP_EI,        OP_CALL_CC,   OP_PREFIX_FD, OP_CP_N,      OP_RST,
};
// CB page: kind of the byte after CB.
inline constexpr uint8_t CB_INSTRUCTION_TABLE[256] = {
    // 00: RLC B         RLC C         RLC D         RLC E         RLC H         RLC L         RLC (HL)      RLC A         RRC B         RRC C         RRC D         RRC E         RRC H         RRC L         RRC (HL)      RRC A
    /* 00 */ OP_RLC_R,     OP_RLC_R,     OP_RLC_R,     OP_RLC_R,     OP_RLC_R,     OP_RLC_R,     OP_RLC_MHL,   OP_RLC_R,     OP_RRC_R,     OP_RRC_R,     OP_RRC_R,     OP_RRC_R,     OP_RRC_R,     OP_RRC_R,     OP_RRC_MHL,   OP_RRC_R,
    // 10: RL B          RL C          RL D          RL E          RL H          RL L          RL (HL)       RL A          RR B          RR C          RR D          RR E          RR H          RR L          RR (HL)       RR A
    /* 10 */ OP_RL_R,      OP_RL_R,      OP_RL_R,      OP_RL_R,      OP_RL_R,      OP_RL_R,      OP_RL_MHL,    OP_RL_R,      OP_RR_R,      OP_RR_R,      OP_RR_R,      OP_RR_R,      OP_RR_R,      OP_RR_R,      OP_RR_MHL,    OP_RR_R,
    // 20: SLA B         SLA C         SLA D         SLA E         SLA H         SLA L         SLA (HL)      SLA A         SRA B         SRA C         SRA D         SRA E         SRA H         SRA L         SRA (HL)      SRA A
    /* 20 */ OP_SLA_R,     OP_SLA_R,     OP_SLA_R,     OP_SLA_R,     OP_SLA_R,     OP_SLA_R,     OP_SLA_MHL,   OP_SLA_R,     OP_SRA_R,     OP_SRA_R,     OP_SRA_R,     OP_SRA_R,     OP_SRA_R,     OP_SRA_R,     OP_SRA_MHL,   OP_SRA_R,
    // 30: SLL B         SLL C         SLL D         SLL E         SLL H         SLL L         SLL (HL)      SLL A         SRL B         SRL C         SRL D         SRL E         SRL H         SRL L         SRL (HL)      SRL A
    /* 30 */ OP_SLL_R,     OP_SLL_R,     OP_SLL_R,     OP_SLL_R,     OP_SLL_R,     OP_SLL_R,     OP_SLL_MHL,   OP_SLL_R,     OP_SRL_R,     OP_SRL_R,     OP_SRL_R,     OP_SRL_R,     OP_SRL_R,     OP_SRL_R,     OP_SRL_MHL,   OP_SRL_R,
    // 40: BIT 0,B       BIT 0,C       BIT 0,D       BIT 0,E       BIT 0,H       BIT 0,L       BIT 0,(HL)    BIT 0,A       BIT 1,B       BIT 1,C       BIT 1,D       BIT 1,E       BIT 1,H       BIT 1,L       BIT 1,(HL)    BIT 1,A
    /* 40 */ OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,
    // 50: BIT 2,B       BIT 2,C       BIT 2,D       BIT 2,E       BIT 2,H       BIT 2,L       BIT 2,(HL)    BIT 2,A       BIT 3,B       BIT 3,C       BIT 3,D       BIT 3,E       BIT 3,H       BIT 3,L       BIT 3,(HL)    BIT 3,A
    /* 50 */ OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,
    // 60: BIT 4,B       BIT 4,C       BIT 4,D       BIT 4,E       BIT 4,H       BIT 4,L       BIT 4,(HL)    BIT 4,A       BIT 5,B       BIT 5,C       BIT 5,D       BIT 5,E       BIT 5,H       BIT 5,L       BIT 5,(HL)    BIT 5,A
    /* 60 */ OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,
    // 70: BIT 6,B       BIT 6,C       BIT 6,D       BIT 6,E       BIT 6,H       BIT 6,L       BIT 6,(HL)    BIT 6,A       BIT 7,B       BIT 7,C       BIT 7,D       BIT 7,E       BIT 7,H       BIT 7,L       BIT 7,(HL)    BIT 7,A
    /* 70 */ OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_R,     OP_BIT_MHL,   OP_BIT_R,
    // 80: RES 0,B       RES 0,C       RES 0,D       RES 0,E       RES 0,H       RES 0,L       RES 0,(HL)    RES 0,A       RES 1,B       RES 1,C       RES 1,D       RES 1,E       RES 1,H       RES 1,L       RES 1,(HL)    RES 1,A
    /* 80 */ OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,
    // 90: RES 2,B       RES 2,C       RES 2,D       RES 2,E       RES 2,H       RES 2,L       RES 2,(HL)    RES 2,A       RES 3,B       RES 3,C       RES 3,D       RES 3,E       RES 3,H       RES 3,L       RES 3,(HL)    RES 3,A
    /* 90 */ OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,
    // A0: RES 4,B       RES 4,C       RES 4,D       RES 4,E       RES 4,H       RES 4,L       RES 4,(HL)    RES 4,A       RES 5,B       RES 5,C       RES 5,D       RES 5,E       RES 5,H       RES 5,L       RES 5,(HL)    RES 5,A
    /* A0 */ OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,
    // B0: RES 6,B       RES 6,C       RES 6,D       RES 6,E       RES 6,H       RES 6,L       RES 6,(HL)    RES 6,A       RES 7,B       RES 7,C       RES 7,D       RES 7,E       RES 7,H       RES 7,L       RES 7,(HL)    RES 7,A
    /* B0 */ OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_R,     OP_RES_MHL,   OP_RES_R,
    // C0: SET 0,B       SET 0,C       SET 0,D       SET 0,E       SET 0,H       SET 0,L       SET 0,(HL)    SET 0,A       SET 1,B       SET 1,C       SET 1,D       SET 1,E       SET 1,H       SET 1,L       SET 1,(HL)    SET 1,A
    /* C0 */ OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,
    // D0: SET 2,B       SET 2,C       SET 2,D       SET 2,E       SET 2,H       SET 2,L       SET 2,(HL)    SET 2,A       SET 3,B       SET 3,C       SET 3,D       SET 3,E       SET 3,H       SET 3,L       SET 3,(HL)    SET 3,A
    /* D0 */ OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,
    // E0: SET 4,B       SET 4,C       SET 4,D       SET 4,E       SET 4,H       SET 4,L       SET 4,(HL)    SET 4,A       SET 5,B       SET 5,C       SET 5,D       SET 5,E       SET 5,H       SET 5,L       SET 5,(HL)    SET 5,A
    /* E0 */ OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,
    // F0: SET 6,B       SET 6,C       SET 6,D       SET 6,E       SET 6,H       SET 6,L       SET 6,(HL)    SET 6,A       SET 7,B       SET 7,C       SET 7,D       SET 7,E       SET 7,H       SET 7,L       SET 7,(HL)    SET 7,A
    /* F0 */ OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_R,     OP_SET_MHL,   OP_SET_R,
};
// ED page: kind of the byte after ED; XX is an undefined opcode.
inline constexpr uint8_t ED_INSTRUCTION_TABLE[256] = {
    // 00: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 00 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // 10: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 10 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // 20: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 20 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // 30: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 30 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // 40: IN B,(C)      OUT (C),B     SBC HL,BC     LD (nn),BC    NEG           RETN          IM 0          LD I,A        IN C,(C)      OUT (C),C     ADC HL,BC     LD BC,(nn)    NEG           RETI          IM 0          LD R,A
    /* 40 */ OP_IN_R_C,    OP_OUT_C_R,   OP_SBC_HL_RR, OP_LD_MNN_RR, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_LD_IR_A,   OP_IN_R_C,    OP_OUT_C_R,   OP_ADC_HL_RR, OP_LD_RR_MNN, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_LD_IR_A,
    // 50: IN D,(C)      OUT (C),D     SBC HL,DE     LD (nn),DE    NEG           RETN          IM 1          LD A,I        IN E,(C)      OUT (C),E     ADC HL,DE     LD DE,(nn)    NEG           RETN          IM 2          LD A,R
    /* 50 */ OP_IN_R_C,    OP_OUT_C_R,   OP_SBC_HL_RR, OP_LD_MNN_RR, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_LD_A_IR,   OP_IN_R_C,    OP_OUT_C_R,   OP_ADC_HL_RR, OP_LD_RR_MNN, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_LD_A_IR,
    // 60: IN H,(C)      OUT (C),H     SBC HL,HL     LD (nn),HL    NEG           RETN          IM 0          RRD           IN L,(C)      OUT (C),L     ADC HL,HL     LD HL,(nn)    NEG           RETN          IM 0          RLD
    /* 60 */ OP_IN_R_C,    OP_OUT_C_R,   OP_SBC_HL_RR, OP_LD_MNN_RR, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_RLD_RRD,   OP_IN_R_C,    OP_OUT_C_R,   OP_ADC_HL_RR, OP_LD_RR_MNN, OP_NEG,       OP_RETI_RETN, OP_IM,        OP_RLD_RRD,
    // 70: IN F,(C)      OUT (C),0     SBC HL,SP     LD (nn),SP    NEG           RETN          IM 1          -             IN A,(C)      OUT (C),A     ADC HL,SP     LD SP,(nn)    NEG           RETN          IM 2          -
    /* 70 */ OP_IN_R_C,    OP_OUT_C_R,   OP_SBC_HL_RR, OP_LD_MNN_RR, OP_NEG,       OP_RETI_RETN, OP_IM,        XX,           OP_IN_R_C,    OP_OUT_C_R,   OP_ADC_HL_RR, OP_LD_RR_MNN, OP_NEG,       OP_RETI_RETN, OP_IM,        XX,
    // 80: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 80 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // 90: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* 90 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // A0: LDI           CPI           INI           OUTI          -             -             -             -             LDD           CPD           IND           OUTD          -             -             -             -
    /* A0 */ OP_LDI_LDD,   OP_CPI_CPD,   OP_INI_IND,   OP_OUTI_OUTD, XX,           XX,           XX,           XX,           OP_LDI_LDD,   OP_CPI_CPD,   OP_INI_IND,   OP_OUTI_OUTD, XX,           XX,           XX,           XX,
    // B0: LDIR          CPIR          INIR          OTIR          -             -             -             -             LDDR          CPDR          INDR          OTDR          -             -             -             -
    /* B0 */ OP_LDIR_LDDR, OP_CPIR_CPDR, OP_INIR_INDR, OP_OTIR_OTDR, XX,           XX,           XX,           XX,           OP_LDIR_LDDR, OP_CPIR_CPDR, OP_INIR_INDR, OP_OTIR_OTDR, XX,           XX,           XX,           XX,
    // C0: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* C0 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // D0: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* D0 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // E0: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* E0 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
    // F0: -             -             -             -             -             -             -             -             -             -             -             -             -             -             -             -
    /* F0 */ XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,           XX,
};

// The grids agree with the rules the opcode fields give.
constexpr bool cb_table_follows_fields()
{
    constexpr Kind shifts[8][2] = {{OP_RLC_R, OP_RLC_MHL}, {OP_RRC_R, OP_RRC_MHL}, {OP_RL_R, OP_RL_MHL},
                                   {OP_RR_R, OP_RR_MHL},   {OP_SLA_R, OP_SLA_MHL}, {OP_SRA_R, OP_SRA_MHL},
                                   {OP_SLL_R, OP_SLL_MHL}, {OP_SRL_R, OP_SRL_MHL}};
    constexpr Kind bits[3][2] = {{OP_BIT_R, OP_BIT_MHL}, {OP_RES_R, OP_RES_MHL}, {OP_SET_R, OP_SET_MHL}};
    for (int b = 0; b < 256; ++b) {
        int mem = (b & 7) == 6;
        Kind k = b < 0x40 ? shifts[b >> 3][mem] : bits[(b >> 6) - 1][mem];
        if (CB_INSTRUCTION_TABLE[b] != k) return false;
    }
    return true;
}
static_assert(cb_table_follows_fields());
constexpr bool main_table_follows_fields()
{
    constexpr Kind alu[8][3] = {
        {OP_ADD_R, OP_ADD_MHL, OP_ADD_N}, {OP_ADC_R, OP_ADC_MHL, OP_ADC_N},
        {OP_SUB_R, OP_SUB_MHL, OP_SUB_N}, {OP_SBC_R, OP_SBC_MHL, OP_SBC_N},
        {OP_AND_R, OP_AND_MHL, OP_AND_N}, {OP_XOR_R, OP_XOR_MHL, OP_XOR_N},
        {OP_OR_R, OP_OR_MHL, OP_OR_N},    {OP_CP_R, OP_CP_MHL, OP_CP_N}};
    for (int b = 0x80; b < 0xC0; ++b)
        if (INSTRUCTION_TABLE[b] != alu[(b >> 3) & 7][(b & 7) == 6 ? 1 : 0]) return false;
    for (int y = 0; y < 8; ++y)
        if (INSTRUCTION_TABLE[0xC6 + 8 * y] != alu[y][2] || INSTRUCTION_TABLE[0xC7 + 8 * y] != OP_RST ||
            INSTRUCTION_TABLE[0xC0 + 8 * y] != OP_RET_CC || INSTRUCTION_TABLE[0xC2 + 8 * y] != OP_JP_CC ||
            INSTRUCTION_TABLE[0xC4 + 8 * y] != OP_CALL_CC)
            return false;
    return true;
}
static_assert(main_table_follows_fields());
constexpr int count_kind(const uint8_t* table, uint8_t kind)
{
    int n = 0;
    for (int b = 0; b < 256; ++b) n += table[b] == kind;
    return n;
}
static_assert(count_kind(ED_INSTRUCTION_TABLE, OP_ED_UNDEFINED) == 178);
static_assert(count_kind(INSTRUCTION_TABLE, OP_LD_R_R) == 42 && count_kind(INSTRUCTION_TABLE, OP_NOP) == 8);
static_assert(INSTRUCTION_TABLE[0x76] == OP_HALT && ED_INSTRUCTION_TABLE[0x4D] == OP_RETI_RETN &&
              ED_INSTRUCTION_TABLE[0x5F] == OP_LD_A_IR && ED_INSTRUCTION_TABLE[0x6F] == OP_RLD_RRD);

} // namespace z80
