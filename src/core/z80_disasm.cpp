// Z80 disassembler: the seven opcode pages, the decoder and the formatter.
// The main page and the ED page are written out as 16x16 grids; the CB page
// follows from its bit fields, and the index pages (DD, FD, DD CB, FD CB) are
// derived at compile time from the main and CB pages by the same rule the
// processor applies: an index prefix turns HL into IX or IY.
#include "z80_disasm.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "machine.h"

namespace {

constexpr uint8_t NONE = OPERAND_NONE;
constexpr uint8_t N = OPERAND_N;
constexpr uint8_t NN = OPERAND_NN;
constexpr uint8_t E = OPERAND_E;

} // namespace

// The main page. The rows of the prefix bytes CB, DD, ED and FD are never
// used by the decoder and read "nop".
constexpr InstructionTable Unprefixed = {{
    // 0x00
    {NONE, "nop"},            {NN, "ld bc,%04hXh"},       {NONE, "ld (bc),a"},         {NONE, "inc bc"},
    {NONE, "inc b"},          {NONE, "dec b"},            {N, "ld b,%02hhXh"},         {NONE, "rlca"},
    {NONE, "ex af,af'"},      {NONE, "add hl,bc"},        {NONE, "ld a,(bc)"},         {NONE, "dec bc"},
    {NONE, "inc c"},          {NONE, "dec c"},            {N, "ld c,%02hhXh"},         {NONE, "rrca"},
    // 0x10
    {E, "djnz (pc%c%Xh)"},    {NN, "ld de,%04hXh"},       {NONE, "ld (de),a"},         {NONE, "inc de"},
    {NONE, "inc d"},          {NONE, "dec d"},            {N, "ld d,%02hhXh"},         {NONE, "rla"},
    {E, "jr (pc%c%Xh)"},      {NONE, "add hl,de"},        {NONE, "ld a,(de)"},         {NONE, "dec de"},
    {NONE, "inc e"},          {NONE, "dec e"},            {N, "ld e,%02hhXh"},         {NONE, "rra"},
    // 0x20
    {E, "jr nz,(pc%c%Xh)"},   {NN, "ld hl,%04hXh"},       {NN, "ld (%04hXh),hl"},      {NONE, "inc hl"},
    {NONE, "inc h"},          {NONE, "dec h"},            {N, "ld h,%02hhXh"},         {NONE, "daa"},
    {E, "jr z,(pc%c%Xh)"},    {NONE, "add hl,hl"},        {NN, "ld hl,(%04hXh)"},      {NONE, "dec hl"},
    {NONE, "inc l"},          {NONE, "dec l"},            {N, "ld l,%02hhXh"},         {NONE, "cpl"},
    // 0x30
    {E, "jr nc,(pc%c%Xh)"},   {NN, "ld sp,%04hXh"},       {NN, "ld (%04hXh),a"},       {NONE, "inc sp"},
    {NONE, "inc (hl)"},       {NONE, "dec (hl)"},         {N, "ld (hl),%02hhXh"},      {NONE, "scf"},
    {E, "jr c,(pc%c%Xh)"},    {NONE, "add hl,sp"},        {NN, "ld a,(%04hXh)"},       {NONE, "dec sp"},
    {NONE, "inc a"},          {NONE, "dec a"},            {N, "ld a,%02hhXh"},         {NONE, "ccf"},
    // 0x40
    {NONE, "ld b,b"},         {NONE, "ld b,c"},           {NONE, "ld b,d"},            {NONE, "ld b,e"},
    {NONE, "ld b,h"},         {NONE, "ld b,l"},           {NONE, "ld b,(hl)"},         {NONE, "ld b,a"},
    {NONE, "ld c,b"},         {NONE, "ld c,c"},           {NONE, "ld c,d"},            {NONE, "ld c,e"},
    {NONE, "ld c,h"},         {NONE, "ld c,l"},           {NONE, "ld c,(hl)"},         {NONE, "ld c,a"},
    // 0x50
    {NONE, "ld d,b"},         {NONE, "ld d,c"},           {NONE, "ld d,d"},            {NONE, "ld d,e"},
    {NONE, "ld d,h"},         {NONE, "ld d,l"},           {NONE, "ld d,(hl)"},         {NONE, "ld d,a"},
    {NONE, "ld e,b"},         {NONE, "ld e,c"},           {NONE, "ld e,d"},            {NONE, "ld e,e"},
    {NONE, "ld e,h"},         {NONE, "ld e,l"},           {NONE, "ld e,(hl)"},         {NONE, "ld e,a"},
    // 0x60
    {NONE, "ld h,b"},         {NONE, "ld h,c"},           {NONE, "ld h,d"},            {NONE, "ld h,e"},
    {NONE, "ld h,h"},         {NONE, "ld h,l"},           {NONE, "ld h,(hl)"},         {NONE, "ld h,a"},
    {NONE, "ld l,b"},         {NONE, "ld l,c"},           {NONE, "ld l,d"},            {NONE, "ld l,e"},
    {NONE, "ld l,h"},         {NONE, "ld l,l"},           {NONE, "ld l,(hl)"},         {NONE, "ld l,a"},
    // 0x70
    {NONE, "ld (hl),b"},      {NONE, "ld (hl),c"},        {NONE, "ld (hl),d"},         {NONE, "ld (hl),e"},
    {NONE, "ld (hl),h"},      {NONE, "ld (hl),l"},        {NONE, "halt"},              {NONE, "ld (hl),a"},
    {NONE, "ld a,b"},         {NONE, "ld a,c"},           {NONE, "ld a,d"},            {NONE, "ld a,e"},
    {NONE, "ld a,h"},         {NONE, "ld a,l"},           {NONE, "ld a,(hl)"},         {NONE, "ld a,a"},
    // 0x80
    {NONE, "add a,b"},        {NONE, "add a,c"},          {NONE, "add a,d"},           {NONE, "add a,e"},
    {NONE, "add a,h"},        {NONE, "add a,l"},          {NONE, "add a,(hl)"},        {NONE, "add a,a"},
    {NONE, "adc a,b"},        {NONE, "adc a,c"},          {NONE, "adc a,d"},           {NONE, "adc a,e"},
    {NONE, "adc a,h"},        {NONE, "adc a,l"},          {NONE, "adc a,(hl)"},        {NONE, "adc a,a"},
    // 0x90
    {NONE, "sub b"},          {NONE, "sub c"},            {NONE, "sub d"},             {NONE, "sub e"},
    {NONE, "sub h"},          {NONE, "sub l"},            {NONE, "sub (hl)"},          {NONE, "sub a"},
    {NONE, "sbc a,b"},        {NONE, "sbc a,c"},          {NONE, "sbc a,d"},           {NONE, "sbc a,e"},
    {NONE, "sbc a,h"},        {NONE, "sbc a,l"},          {NONE, "sbc a,(hl)"},        {NONE, "sbc a,a"},
    // 0xA0
    {NONE, "and b"},          {NONE, "and c"},            {NONE, "and d"},             {NONE, "and e"},
    {NONE, "and h"},          {NONE, "and l"},            {NONE, "and (hl)"},          {NONE, "and a"},
    {NONE, "xor b"},          {NONE, "xor c"},            {NONE, "xor d"},             {NONE, "xor e"},
    {NONE, "xor h"},          {NONE, "xor l"},            {NONE, "xor (hl)"},          {NONE, "xor a"},
    // 0xB0
    {NONE, "or b"},           {NONE, "or c"},             {NONE, "or d"},              {NONE, "or e"},
    {NONE, "or h"},           {NONE, "or l"},             {NONE, "or (hl)"},           {NONE, "or a"},
    {NONE, "cp b"},           {NONE, "cp c"},             {NONE, "cp d"},              {NONE, "cp e"},
    {NONE, "cp h"},           {NONE, "cp l"},             {NONE, "cp (hl)"},           {NONE, "cp a"},
    // 0xC0
    {NONE, "ret nz"},         {NONE, "pop bc"},           {NN, "jp nz,(%04hXh)"},      {NN, "jp (%04hXh)"},
    {NN, "call nz,(%04hXh)"}, {NONE, "push bc"},          {N, "add a,%02hhXh"},        {NONE, "rst 0h"},
    {NONE, "ret z"},          {NONE, "ret"},              {NN, "jp z,(%04hXh)"},       {NONE, "nop"},
    {NN, "call z,(%04hXh)"},  {NN, "call (%04hXh)"},      {N, "adc a,%02hhXh"},        {NONE, "rst 8h"},
    // 0xD0
    {NONE, "ret nc"},         {NONE, "pop de"},           {NN, "jp nc,(%04hXh)"},      {N, "out (%02hhXh),a"},
    {NN, "call nc,(%04hXh)"}, {NONE, "push de"},          {N, "sub %02hhXh"},          {NONE, "rst 10h"},
    {NONE, "ret c"},          {NONE, "exx"},              {NN, "jp c,(%04hXh)"},       {N, "in a,(%02hhXh)"},
    {NN, "call c,(%04hXh)"},  {NONE, "nop"},              {N, "sbc a,%02hhXh"},        {NONE, "rst 18h"},
    // 0xE0
    {NONE, "ret po"},         {NONE, "pop hl"},           {NN, "jp po,(%04hXh)"},      {NONE, "ex (sp),hl"},
    {NN, "call po,(%04hXh)"}, {NONE, "push hl"},          {N, "and %02hhXh"},          {NONE, "rst 20h"},
    {NONE, "ret pe"},         {NONE, "jp (hl)"},          {NN, "jp pe,(%04hXh)"},      {NONE, "ex de,hl"},
    {NN, "call pe,(%04hXh)"}, {NONE, "nop"},              {N, "xor %02hhXh"},          {NONE, "rst 28h"},
    // 0xF0
    {NONE, "ret p"},          {NONE, "pop af"},           {NN, "jp p,(%04hXh)"},       {NONE, "di"},
    {NN, "call p,(%04hXh)"},  {NONE, "push af"},          {N, "or %02hhXh"},           {NONE, "rst 30h"},
    {NONE, "ret m"},          {NONE, "ld sp,hl"},         {NN, "jp m,(%04hXh)"},       {NONE, "ei"},
    {NN, "call m,(%04hXh)"},  {NONE, "nop"},              {N, "cp %02hhXh"},           {NONE, "rst 38h"},
}};

// The ED page. Only 0x40-0x7F and the block instructions are defined; the
// processor runs every other ED opcode as an 8-cycle no-op, so they read "nop".
// ED 70 only sets the flags from the port, ED 71 outputs zero.
constexpr InstructionTable ED_Prefixed = {{
    // 0x00
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0x10
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0x20
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0x30
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0x40
    {NONE, "in b,(c)"},       {NONE, "out (c),b"},        {NONE, "sbc hl,bc"},         {NN, "ld (%04hXh),bc"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 0"},              {NONE, "ld i,a"},
    {NONE, "in c,(c)"},       {NONE, "out (c),c"},        {NONE, "adc hl,bc"},         {NN, "ld bc,(%04hXh)"},
    {NONE, "neg"},            {NONE, "reti"},             {NONE, "im 0"},              {NONE, "ld r,a"},
    // 0x50
    {NONE, "in d,(c)"},       {NONE, "out (c),d"},        {NONE, "sbc hl,de"},         {NN, "ld (%04hXh),de"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 1"},              {NONE, "ld a,i"},
    {NONE, "in e,(c)"},       {NONE, "out (c),e"},        {NONE, "adc hl,de"},         {NN, "ld de,(%04hXh)"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 2"},              {NONE, "ld a,r"},
    // 0x60
    {NONE, "in h,(c)"},       {NONE, "out (c),h"},        {NONE, "sbc hl,hl"},         {NN, "ld (%04hXh),hl"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 0"},              {NONE, "rrd"},
    {NONE, "in l,(c)"},       {NONE, "out (c),l"},        {NONE, "adc hl,hl"},         {NN, "ld hl,(%04hXh)"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 0"},              {NONE, "rld"},
    // 0x70
    {NONE, "in f,(c)"},       {NONE, "out (c),0"},        {NONE, "sbc hl,sp"},         {NN, "ld (%04hXh),sp"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 1"},              {NONE, "nop"},
    {NONE, "in a,(c)"},       {NONE, "out (c),a"},        {NONE, "adc hl,sp"},         {NN, "ld sp,(%04hXh)"},
    {NONE, "neg"},            {NONE, "retn"},             {NONE, "im 2"},              {NONE, "nop"},
    // 0x80
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0x90
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xA0
    {NONE, "ldi"},            {NONE, "cpi"},              {NONE, "ini"},               {NONE, "outi"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "ldd"},            {NONE, "cpd"},              {NONE, "ind"},               {NONE, "outd"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xB0
    {NONE, "ldir"},           {NONE, "cpir"},             {NONE, "inir"},              {NONE, "otir"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "lddr"},           {NONE, "cpdr"},             {NONE, "indr"},              {NONE, "otdr"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xC0
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xD0
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xE0
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    // 0xF0
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
    {NONE, "nop"},            {NONE, "nop"},              {NONE, "nop"},               {NONE, "nop"},
}};

namespace {

// ---- Compile-time text building -------------------------------------------

// Room for the longest template ("ld b,set 7,(ix%c%02Xh)" is 22 characters).
constexpr std::size_t TEXT_ROOM = DISASM_TEXT_SIZE;

// A fixed-size template built at compile time.
struct Text {
    char s[TEXT_ROOM] {};
    std::size_t n = 0;

    constexpr Text& operator+=(std::string_view v)
    {
        for (char ch : v) {
            if (n + 1 >= TEXT_ROOM)
                throw "template too long"; // a compile error in a constant expression
            s[n++] = ch;
        }
        return *this;
    }
    constexpr std::string_view view() const { return {s, n}; }
};

struct BuiltRow {
    uint8_t operand_type;
    Text text;
};
using BuiltTable = std::array<BuiltRow, 256>;

// Points the rows of a page at built templates (which must live in static
// storage, as the BuiltTable constants below do).
constexpr InstructionTable as_table(const BuiltTable& built)
{
    InstructionTable table {};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = {built[i].operand_type, built[i].text.s};
    return table;
}

// ---- The CB page -----------------------------------------------------------

// Register field of an opcode (bits 0-2 or 3-5); 6 is the memory operand (HL).
constexpr std::string_view REGISTER_NAMES[8] = {"b", "c", "d", "e", "h", "l", "(hl)", "a"};
constexpr std::string_view SHIFT_NAMES[8] = {"rlc", "rrc", "rl", "rr", "sla", "sra", "sll", "srl"};
constexpr std::string_view BIT_OP_NAMES[3] = {"bit", "res", "set"};
constexpr std::string_view DIGITS = "01234567";

// CB b: bits 6-7 pick shift/rotate, BIT, RES or SET; bits 3-5 the shift
// (or the bit number); bits 0-2 the register.
constexpr BuiltTable build_cb()
{
    BuiltTable t {};
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned y = (b >> 3) & 7, z = b & 7;
        Text& s = t[b].text;
        if (b < 0x40) {
            s += SHIFT_NAMES[y];
            s += " ";
        } else {
            s += BIT_OP_NAMES[(b >> 6) - 1];
            s += " ";
            s += DIGITS.substr(y, 1);
            s += ",";
        }
        s += REGISTER_NAMES[z];
        t[b].operand_type = OPERAND_NONE;
    }
    return t;
}

constexpr BuiltTable CB_TEXT = build_cb();

} // namespace

constexpr InstructionTable CB_Prefixed = as_table(CB_TEXT);

namespace {

// ---- The index pages -------------------------------------------------------

// An index prefix makes an instruction that names HL use IX (or IY) instead:
// HL becomes the index register, H and L its halves, and (HL) the indexed
// operand (IX+d), whose displacement follows the opcode. When (HL) appears
// with H or L, the register keeps its plain name: the processor reaches it
// through the unprefixed register set (DD 66 d loads H, not IXH).
// Two instructions stay apart: JP (HL) becomes JP (IX) with no displacement,
// and EX DE,HL always exchanges DE with HL.
constexpr BuiltRow index_row(uint8_t opcode, const InstructionInfo& plain, std::string_view index)
{
    BuiltRow row {};
    row.operand_type = plain.operand_type;
    if (opcode == 0xE9) {
        row.text += "jp (";
        row.text += index;
        row.text += ")";
        return row;
    }
    const std::string_view text = plain.text;
    if (opcode == 0xEB) {
        row.text += text;
        return row;
    }

    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) { // no operands: nothing names HL
        row.text += text;
        return row;
    }
    const std::string_view operands = text.substr(space + 1);
    const bool memory = operands == "(hl)" || operands.starts_with("(hl),")
                        || operands.ends_with(",(hl)");

    row.text += text.substr(0, space + 1);
    std::string_view rest = operands;
    bool first = true;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view op = rest.substr(0, comma);
        if (!first)
            row.text += ",";
        first = false;
        if (op == "(hl)") {
            row.text += "(";
            row.text += index;
            row.text += "%c%02Xh)";
        } else if (!memory && op == "hl") {
            row.text += index;
        } else if (!memory && (op == "h" || op == "l")) {
            row.text += index;
            row.text += op;
        } else {
            row.text += op;
        }
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    if (memory)
        row.operand_type = plain.operand_type == OPERAND_N ? OPERAND_D_N : OPERAND_D;
    return row;
}

constexpr BuiltTable build_index(std::string_view index)
{
    BuiltTable t {};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = index_row(static_cast<uint8_t>(b), Unprefixed[b], index);
    return t;
}

// DD CB d b and FD CB d b: the CB operation on (IX+d). Every form reads and
// writes memory; when bits 0-2 of b do not select (HL), shifts, RES and SET
// also copy the result into that register (written "ld b,rlc (ix+d)"), while
// BIT only tests, so its eight register variants read alike.
constexpr BuiltTable build_index_cb(std::string_view index)
{
    BuiltTable t {};
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned z = b & 7;
        const std::string_view memory_form = CB_TEXT[(b & 0xF8) | 6].text.view();
        const std::size_t at = memory_form.find("(hl)");
        Text& s = t[b].text;
        const bool is_bit = b >= 0x40 && b < 0x80;
        if (z != 6 && !is_bit) {
            s += "ld ";
            s += REGISTER_NAMES[z];
            s += ",";
        }
        s += memory_form.substr(0, at);
        s += "(";
        s += index;
        s += "%c%02Xh)";
        s += memory_form.substr(at + 4);
        t[b].operand_type = OPERAND_D;
    }
    return t;
}

constexpr BuiltTable DD_TEXT = build_index("ix");
constexpr BuiltTable FD_TEXT = build_index("iy");
constexpr BuiltTable DDCB_TEXT = build_index_cb("ix");
constexpr BuiltTable FDCB_TEXT = build_index_cb("iy");

} // namespace

constexpr InstructionTable DD_Prefixed = as_table(DD_TEXT);
constexpr InstructionTable FD_Prefixed = as_table(FD_TEXT);
constexpr InstructionTable DDCB_Prefixed = as_table(DDCB_TEXT);
constexpr InstructionTable FDCB_Prefixed = as_table(FDCB_TEXT);

namespace {

constexpr bool row_is(const InstructionInfo& row, uint8_t type, std::string_view text)
{
    return row.operand_type == type && std::string_view(row.text) == text;
}

// Spot checks of the derived pages.
static_assert(row_is(CB_Prefixed[0x00], OPERAND_NONE, "rlc b"));
static_assert(row_is(CB_Prefixed[0x36], OPERAND_NONE, "sll (hl)"));
static_assert(row_is(CB_Prefixed[0x7E], OPERAND_NONE, "bit 7,(hl)"));
static_assert(row_is(CB_Prefixed[0x80], OPERAND_NONE, "res 0,b"));
static_assert(row_is(CB_Prefixed[0xFF], OPERAND_NONE, "set 7,a"));
static_assert(row_is(DD_Prefixed[0x00], OPERAND_NONE, "nop"));
static_assert(row_is(DD_Prefixed[0x21], OPERAND_NN, "ld ix,%04hXh"));
static_assert(row_is(DD_Prefixed[0x22], OPERAND_NN, "ld (%04hXh),ix"));
static_assert(row_is(DD_Prefixed[0x26], OPERAND_N, "ld ixh,%02hhXh"));
static_assert(row_is(DD_Prefixed[0x34], OPERAND_D, "inc (ix%c%02Xh)"));
static_assert(row_is(DD_Prefixed[0x36], OPERAND_D_N, "ld (ix%c%02Xh),%02hhXh"));
static_assert(row_is(DD_Prefixed[0x65], OPERAND_NONE, "ld ixh,ixl"));
static_assert(row_is(DD_Prefixed[0x66], OPERAND_D, "ld h,(ix%c%02Xh)"));
static_assert(row_is(DD_Prefixed[0x75], OPERAND_D, "ld (ix%c%02Xh),l"));
static_assert(row_is(DD_Prefixed[0x76], OPERAND_NONE, "halt"));
static_assert(row_is(DD_Prefixed[0x8C], OPERAND_NONE, "adc a,ixh"));
static_assert(row_is(DD_Prefixed[0xE3], OPERAND_NONE, "ex (sp),ix"));
static_assert(row_is(DD_Prefixed[0xE9], OPERAND_NONE, "jp (ix)"));
static_assert(row_is(DD_Prefixed[0xEB], OPERAND_NONE, "ex de,hl"));
static_assert(row_is(DD_Prefixed[0xF9], OPERAND_NONE, "ld sp,ix"));
static_assert(row_is(FD_Prefixed[0x29], OPERAND_NONE, "add iy,iy"));
static_assert(row_is(FD_Prefixed[0xBE], OPERAND_D, "cp (iy%c%02Xh)"));
static_assert(row_is(DDCB_Prefixed[0x00], OPERAND_D, "ld b,rlc (ix%c%02Xh)"));
static_assert(row_is(DDCB_Prefixed[0x06], OPERAND_D, "rlc (ix%c%02Xh)"));
static_assert(row_is(DDCB_Prefixed[0x41], OPERAND_D, "bit 0,(ix%c%02Xh)"));
static_assert(row_is(DDCB_Prefixed[0xBF], OPERAND_D, "ld a,res 7,(ix%c%02Xh)"));
static_assert(row_is(FDCB_Prefixed[0xC6], OPERAND_D, "set 0,(iy%c%02Xh)"));

} // namespace

// ---- Decoding and formatting ----------------------------------------------

int IF_ID(DecodedInstruction& out, uint16_t address, DisasmReadFn read, const void* user)
{
    auto at = [&](uint32_t offset) { return read(static_cast<uint16_t>(address + offset), user); };

    out.operand = 0;
    out.extra_cycles = 0;
    out.displacement = 0;

    uint32_t length; // bytes taken so far; the operands follow them
    const uint8_t b = at(0);
    if (b == 0xDD || b == 0xFD) {
        // A run of index prefixes: only the last one counts, each earlier one
        // costs the processor 4 more cycles. A run is bounded by the address
        // space, so memory filled with prefixes still decodes (as one no-op
        // covering all 64 KB) instead of looping for ever.
        uint8_t prefix = b;
        out.opcode_length = 2;
        length = 2;
        uint8_t c = at(1);
        while ((c == 0xDD || c == 0xFD) && length < 0x10000) {
            prefix = c;
            out.extra_cycles += 4;
            ++out.opcode_length;
            ++length;
            c = at(length - 1);
        }
        const bool ix = prefix == 0xDD;
        if (c == 0xED) {
            // ED cancels the index prefix: an ordinary ED instruction.
            ++out.opcode_length;
            ++length;
            out.info = &ED_Prefixed[at(length - 1)];
        } else if (c == 0xCB) {
            // DD CB d b: the displacement comes before the operation byte.
            out.displacement = static_cast<int8_t>(at(length));
            out.info = &(ix ? DDCB_Prefixed : FDCB_Prefixed)[at(length + 1)];
            return static_cast<int>(length + 2);
        } else {
            out.info = &(ix ? DD_Prefixed : FD_Prefixed)[c];
        }
    } else if (b == 0xCB) {
        out.opcode_length = 2;
        out.info = &CB_Prefixed[at(1)];
        return 2;
    } else if (b == 0xED) {
        out.opcode_length = 2;
        length = 2;
        out.info = &ED_Prefixed[at(1)];
    } else {
        out.opcode_length = 1;
        length = 1;
        out.info = &Unprefixed[b];
    }

    switch (out.info->operand_type) {
    case OPERAND_N:
        out.operand = at(length);
        return static_cast<int>(length + 1);
    case OPERAND_NN:
        out.operand = static_cast<uint32_t>(at(length) | at(length + 1) << 8);
        return static_cast<int>(length + 2);
    case OPERAND_D:
    case OPERAND_E:
        out.displacement = static_cast<int8_t>(at(length));
        return static_cast<int>(length + 1);
    case OPERAND_D_N:
        out.displacement = static_cast<int8_t>(at(length));
        out.operand = at(length + 1);
        return static_cast<int>(length + 2);
    default:
        return static_cast<int>(length);
    }
}

void DisassembleInstruction(const DecodedInstruction& decoded, char* text)
{
    if (!decoded.info)
        return; // never decoded: nothing to write
    const InstructionInfo& row = *decoded.info;
    const int32_t d = decoded.displacement;
    const char sign = d < 0 ? '-' : '+';
    const unsigned magnitude = d < 0 ? static_cast<unsigned>(-d) : static_cast<unsigned>(d);

    switch (row.operand_type) {
    case OPERAND_NONE:
        std::snprintf(text, DISASM_TEXT_SIZE, "%s", row.text);
        break;
    case OPERAND_N:
    case OPERAND_NN:
        std::snprintf(text, DISASM_TEXT_SIZE, row.text, static_cast<unsigned>(decoded.operand));
        break;
    case OPERAND_D:
        std::snprintf(text, DISASM_TEXT_SIZE, row.text, sign, magnitude);
        break;
    case OPERAND_E: {
        // The offset counts from the address after the instruction; the text
        // counts from the instruction's first byte, so add the instruction's
        // length (two bytes, or more when index prefixes precede it).
        const int32_t distance = d + static_cast<int32_t>(decoded.opcode_length) + 1;
        const unsigned far = distance < 0 ? static_cast<unsigned>(-distance)
                                          : static_cast<unsigned>(distance);
        std::snprintf(text, DISASM_TEXT_SIZE, row.text, distance < 0 ? '-' : '+', far);
        break;
    }
    case OPERAND_D_N:
        std::snprintf(text, DISASM_TEXT_SIZE, row.text, sign, magnitude,
                      static_cast<unsigned>(decoded.operand));
        break;
    default:
        break; // unknown operand type: leave the buffer as it was
    }
}

uint8_t read_byte_NoAct(uint16_t address, const void* image)
{
    return static_cast<const uint8_t*>(image)[address];
}

int Z80_Disassemble(uint16_t address, char* text, const uint8_t* image)
{
    DecodedInstruction decoded {};
    const int length = IF_ID(decoded, address, read_byte_NoAct, image);
    if (text)
        DisassembleInstruction(decoded, text);
    return length;
}

int Z80_Disassemble(uint16_t address, char* text, const VzContext& machine)
{
    return Z80_Disassemble(address, text, machine.memory);
}
