// Runs the shared processor test vectors (the two sets under z80tests in the
// shared directory: random single-instruction states, "sst", and hand-made
// tests with a bus trace, "trace") through the core and compares registers, memory,
// port accesses (low 8 bits of the port) and total cycles. The few points
// where a core without the chip's hidden WZ and Q registers legitimately
// differs, and the HALT correction, are masked in the one table MASKS below.
// One test case per group of vectors; each failing vector is reported by name
// with its differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flat_bus.h"

namespace fs = std::filesystem;

namespace {

// ---- masked differences ----------------------------------------------------------

enum class When {
    Always,
    Repeats,       // the block instruction's iteration repeats (final PC = initial PC)
    QDiffersFromF, // the hidden Q register before the instruction differs from F
};

// Rules are not exclusive: run() ORs together the masks of all that match and apply, so their
// order in the table does not matter.
struct MaskRule {
    const char* set;     // "sst" (pattern over the data file's opcode) or "trace" (over the test name)
    const char* pattern; // ? any character, * any run, [..] a class with ranges
    When when;
    // 0x28 is bits 5 and 3 (Y and X); 0x3C adds bit 4 (H) and bit 2 (P/V). S, Z, N and C are
    // compared under either mask.
    uint8_t f_mask;      // flag bits not compared
    bool pc;             // PC not compared
    const char* reason;
};

constexpr MaskRule MASKS[] = {
    {"sst", "cb[4-7][6e]", When::Always, 0x28, false,
     "BIT n,(HL): the chip takes X/Y from its hidden WZ register, which this core does not keep"},
    {"trace", "cb[4-7][6e]*", When::Always, 0x28, false, "BIT n,(HL): X/Y from the hidden WZ register"},
    {"sst", "[df]dcb__[4-7]?", When::Always, 0x28, false,
     "BIT n,(IX+d)/(IY+d): the chip takes X/Y from the high byte of the address (via WZ); "
     "the core from the low byte"},
    {"trace", "[df]dcb[4-7]?", When::Always, 0x28, false, "BIT n,(IX+d)/(IY+d): X/Y via WZ"},
    {"sst", "edb[0189]", When::Repeats, 0x28, false,
     "LDIR/LDDR/CPIR/CPDR, repeating iteration: X/Y come from PC's high byte via WZ"},
    {"trace", "edb[19]_2", When::Repeats, 0x28, false, "CPIR/CPDR ending on a repeating iteration: X/Y via WZ"},
    {"sst", "edb[23ab]", When::Repeats, 0x3C, false,
     "INIR/INDR/OTIR/OTDR, repeating iteration: H, P/V, X, Y follow an internal rule of the chip"},
    {"trace", "edb[23ab]_1", When::Repeats, 0x3C, false, "INIR/INDR/OTIR/OTDR, repeating iteration: H, P/V, X, Y"},
    {"sst", "3[7f]", When::QDiffersFromF, 0x28, false,
     "SCF/CCF: the chip mixes the hidden Q register into X/Y; the core takes them from A"},
    {"sst", "[df]d3[7f]", When::QDiffersFromF, 0x28, false, "SCF/CCF after DD/FD: X/Y with Q"},
    {"trace", "3[7f]*", When::Always, 0x28, false, "SCF/CCF: X/Y with Q (these tests start with Q = 0)"},
    {"trace", "76", When::Always, 0x00, true,
     "HALT: the core leaves PC after the HALT and marks itself halted; this set expects PC on it"},
};

// Matches the whole of s, not a part of it. "3[7f]*" against "37_2" takes the 3, finds 7 in the
// class, and the star then tries "_2", "2" and "" until the empty rest of the pattern matches the
// empty rest of the text. A class must have its closing bracket, since the scan stops only there.
bool glob(const char* p, const char* s)
{
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            // Tries the rest of the pattern at each remaining position, the terminator included,
            // so a star can stand for nothing or for the whole tail.
            for (const char* t = s;; ++t) {
                if (glob(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        // Pattern is left but the text has run out. This comes after the star, the one element
        // that can match an empty rest.
        if (!*s) return false;
        if (*p == '[') {
            bool hit = false;
            for (++p; *p != ']'; ++p) {
                // A range needs an end character, so a '-' just before the bracket is an ordinary
                // character. Adding 2 leaves p on the range's last character, and the loop's own
                // step then passes it.
                if (p[1] == '-' && p[2] != ']') {
                    hit |= *s >= p[0] && *s <= p[2];
                    p += 2;
                } else {
                    hit |= *s == *p;
                }
            }
            if (!hit) return false;
        } else if (*p != '?' && *p != *s) {
            return false;
        }
    }
    // With the pattern used up, leftover text is a mismatch: "76" does not match "7600".
    return !*s;
}

// ---- vectors ----------------------------------------------------------------------

struct Regs {
    unsigned pc = 0, sp = 0, af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0;
    unsigned af_ = 0, bc_ = 0, de_ = 0, hl_ = 0, i = 0, r = 0, iff1 = 0, iff2 = 0, im = 0;
    int halted = -1; // -1 when the set does not give it
};

// One test: the state to load, the state expected, and the bus contents on both sides. Memory is
// held as (address, value) pairs.
struct Vector {
    std::string key;  // sst: opcode file stem; trace: test name (what MASKS match)
    std::string name;
    Regs in, out;
    // Q before the instruction. Only the sst reader fills it; for the trace set it stays 0, so the
    // trace rules do not use QDiffersFromF.
    unsigned q = 0;
    std::vector<std::pair<unsigned, unsigned>> mem_in, mem_out;
    // Serves twice in run(): the reads supply the input values the core is given, and the whole
    // list is the log expected afterwards.
    std::vector<PortAccess> ports;
    unsigned cycles = 0; // sst: of the one instruction; trace: run at least this many, then the final count
    unsigned final_cycles = 0;
};

void load_state(Z80State& s, const Regs& g)
{
    // Comes before the assignments because it sets AF, SP, PC and the interrupt state itself and
    // would overwrite them.
    Z80Reset(&s);
    set(s, Reg16::AF, static_cast<uint16_t>(g.af));
    set(s, Reg16::BC, static_cast<uint16_t>(g.bc));
    set(s, Reg16::DE, static_cast<uint16_t>(g.de));
    set(s, Reg16::HL, static_cast<uint16_t>(g.hl));
    set(s, Reg16::IX, static_cast<uint16_t>(g.ix));
    set(s, Reg16::IY, static_cast<uint16_t>(g.iy));
    set(s, Reg16::SP, static_cast<uint16_t>(g.sp));
    // The alternate set is stored in the order BC', DE', HL', AF'; read_state relies on the same
    // order.
    s.alt_regs[0] = static_cast<uint16_t>(g.bc_);
    s.alt_regs[1] = static_cast<uint16_t>(g.de_);
    s.alt_regs[2] = static_cast<uint16_t>(g.hl_);
    s.alt_regs[3] = static_cast<uint16_t>(g.af_);
    s.pc = static_cast<uint16_t>(g.pc);
    s.reg_i = static_cast<uint8_t>(g.i);
    s.reg_r = static_cast<uint8_t>(g.r);
    s.iff1 = static_cast<uint8_t>(g.iff1);
    s.iff2 = static_cast<uint8_t>(g.iff2);
    s.im = static_cast<uint8_t>(g.im);
    // An unknown halt state (-1) starts the processor running, like 0.
    s.status = g.halted > 0 ? Z80_STATUS_HALTED : 0;
}

// The reverse of load_state, except that halted always comes back as 0 or 1. Whether it is
// compared therefore depends on the expected side, where -1 means not given.
Regs read_state(const Z80State& s)
{
    Regs g;
    g.af = get(s, Reg16::AF), g.bc = get(s, Reg16::BC), g.de = get(s, Reg16::DE), g.hl = get(s, Reg16::HL);
    g.ix = get(s, Reg16::IX), g.iy = get(s, Reg16::IY), g.sp = get(s, Reg16::SP);
    g.bc_ = s.alt_regs[0], g.de_ = s.alt_regs[1], g.hl_ = s.alt_regs[2], g.af_ = s.alt_regs[3];
    g.pc = s.pc, g.i = s.reg_i, g.r = s.reg_r, g.iff1 = s.iff1, g.iff2 = s.iff2, g.im = s.im;
    g.halted = (s.status & Z80_STATUS_HALTED) ? 1 : 0;
    return g;
}

// Digits is a minimum width: a value that needs more is printed in full and not cut, so a register
// out of range stays visible in the report.
std::string hex(unsigned v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// Runs one vector; returns "" when it passes, else a description of every
// difference. `masked` is set when a mask rule changed what was compared.
// `bus` comes in all zero and is left all zero.
std::string run(const Vector& v, FlatBus& bus, const char* set_name, bool whole_run, bool& masked)
{
    for (auto [a, b] : v.mem_in) bus.memory[a] = static_cast<uint8_t>(b);
    // The bus is shared by all the vectors of a group, so logs left by the previous one have to go
    // before this one runs. The fetch and write counters are not reset, as nothing here compares
    // them.
    bus.inputs.clear(), bus.ports.clear(), bus.written.clear();
    bus.next_input = 0;
    // Scripts the inputs with the values of the expected reads. A read beyond them gets the bus
    // default and shows up as an extra entry in the port comparison.
    for (const PortAccess& p : v.ports)
        if (p.direction == 'r') bus.inputs.push_back(p.value);
    Z80State s{};
    load_state(s, v.in);

    // An sst vector is exactly one call of the core. A trace vector repeats until the requested
    // count is reached, and the last instruction may pass it: with 1 requested, a 4-cycle
    // instruction ends the loop at 4, which is compared with final_cycles.
    unsigned cycles = 0;
    do {
        cycles += static_cast<unsigned>(z80emulate(&s, 0, &bus));
    } while (whole_run && cycles < v.cycles);
    const unsigned want_cycles = whole_run ? v.final_cycles : v.cycles;

    uint8_t f_mask = 0;
    bool pc_mask = false;
    for (const MaskRule& m : MASKS) {
        if (std::string(m.set) != set_name || !glob(m.pattern, v.key.c_str())) continue;
        // The conditions look only at the vector's own data, never at what the core produced, so a
        // wrong result cannot earn itself a mask. A block instruction that repeats leaves the
        // expected PC where it started.
        const bool applies = m.when == When::Always || (m.when == When::Repeats && v.out.pc == v.in.pc) ||
                             (m.when == When::QDiffersFromF && v.q != (v.in.af & 0xFF));
        if (!applies) continue;
        f_mask |= m.f_mask;
        pc_mask |= m.pc;
    }
    // Says that bits were left out of the comparison, not that they differed; check() only counts
    // these for its summary line.
    masked = f_mask || pc_mask;

    const Regs got = read_state(s), &want = v.out;
    std::ostringstream diff;
    // Writes nothing when the values agree, so the text is empty exactly when every comparison
    // passed, which is how check() recognises a pass.
    auto field = [&](const char* n, unsigned w, unsigned g, int digits) {
        if (w != g) diff << ' ' << n << " want " << hex(w, digits) << " got " << hex(g, digits) << ';';
    };
    if (!pc_mask) field("PC", want.pc, got.pc, 4);
    field("SP", want.sp, got.sp, 4);
    // A and F are compared apart so that the mask can reach only the flags. With mask 0x28, an
    // expected F of 0x6C and an actual 0x44 both become 0x44 and agree.
    field("A", want.af >> 8, got.af >> 8, 2);
    field("F", want.af & 0xFF & ~f_mask, got.af & 0xFF & ~f_mask, 2);
    field("BC", want.bc, got.bc, 4);
    field("DE", want.de, got.de, 4);
    field("HL", want.hl, got.hl, 4);
    field("IX", want.ix, got.ix, 4);
    field("IY", want.iy, got.iy, 4);
    field("AF'", want.af_, got.af_, 4);
    field("BC'", want.bc_, got.bc_, 4);
    field("DE'", want.de_, got.de_, 4);
    field("HL'", want.hl_, got.hl_, 4);
    field("I", want.i, got.i, 2);
    field("R", want.r, got.r, 2);
    field("IFF1", want.iff1, got.iff1, 1);
    field("IFF2", want.iff2, got.iff2, 1);
    field("IM", want.im, got.im, 1);
    if (want.halted >= 0) field("halted", static_cast<unsigned>(want.halted), static_cast<unsigned>(got.halted), 1);
    if (want_cycles != cycles) diff << " cycles want " << want_cycles << " got " << cycles << ';';

    // Memory: the initial image (zero where not given) with the expected
    // values applied. Only listed and written addresses can differ from it.
    auto expected = [&v](unsigned a) {
        // The last matching pair wins, and mem_out is searched after mem_in, so an expected final
        // value replaces the initial one.
        unsigned e = 0;
        for (auto [x, b] : v.mem_in) e = x == a ? b : e;
        for (auto [x, b] : v.mem_out) e = x == a ? b : e;
        return e;
    };
    // The listed addresses catch a write that should have happened and did not; the written ones
    // catch a write to a place the vector never mentions. Together they spare a scan of all 64 KB
    // for every vector.
    std::vector<unsigned> touched;
    for (auto [a, b] : v.mem_in) touched.push_back(a);
    for (auto [a, b] : v.mem_out) touched.push_back(a);
    touched.insert(touched.end(), bus.written.begin(), bus.written.end());
    // Sorting and removing duplicates makes each address reported once, in ascending order.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    // At most four memory differences are printed, so a runaway block copy does not flood the
    // report. The vector still fails, as the text is no longer empty.
    int shown = 0;
    for (unsigned a : touched)
        if (expected(a) != bus.memory[a] && shown++ < 4)
            diff << " mem[" << hex(a, 4) << "] want " << hex(expected(a), 2) << " got " << hex(bus.memory[a], 2) << ';';
    // Restores the all-zero memory the next vector starts from. This list covers each address
    // loaded or written, and it must be cleared only after the comparison above has read it.
    for (unsigned a : touched) bus.memory[a] = 0;

    // Order, direction, port and value all have to agree, and so does the number of accesses.
    if (v.ports != bus.ports) {
        diff << " ports want";
        for (const PortAccess& p : v.ports) diff << ' ' << p.direction << hex(p.port, 2) << '=' << hex(p.value, 2);
        diff << " got";
        for (const PortAccess& p : bus.ports) diff << ' ' << p.direction << hex(p.port, 2) << '=' << hex(p.value, 2);
        diff << ';';
    }
    return diff.str();
}

// ---- readers ------------------------------------------------------------------------

fs::path vectors_dir() { return fs::path(TALLIX_SHARED_DIR) / "z80tests"; }
// The shared tree's directory name for the trace set.
constexpr const char* TRACE_DIR = "fuse";

// Reads one decimal register line in the file's field order. The main registers come as single
// bytes and are paired up below, while the alternate set comes as whole words. halted keeps its
// -1, since these lines do not carry it.
Regs sst_regs(std::istringstream& in, unsigned& q)
{
    Regs g;
    // wz, ei and p are read only to get past them to q, the last field.
    unsigned a, b, c, d, e, f, h, l, wz, ei, p;
    in >> g.pc >> g.sp >> a >> b >> c >> d >> e >> f >> h >> l >> g.i >> g.r >> g.iff1 >> g.iff2 >> g.im >> g.ix >>
        g.iy >> g.af_ >> g.bc_ >> g.de_ >> g.hl_ >> wz >> ei >> p >> q;
    g.af = a << 8 | f, g.bc = b << 8 | c, g.de = d << 8 | e, g.hl = h << 8 | l;
    return g;
}

// Reads a count and then that many address and value pairs. A count of 0 gives an empty list, and
// a pair that cannot be read ends the list early.
std::vector<std::pair<unsigned, unsigned>> sst_memory(std::istringstream& in)
{
    unsigned n, a, v;
    std::vector<std::pair<unsigned, unsigned>> m;
    for (in >> n; n-- && in >> a >> v;) m.emplace_back(a, v);
    return m;
}

// Each line is a record whose first letter gives its kind. T opens a vector, C closes and stores
// it, and the records between them fill it in, so C has to be the last record of its vector.
std::vector<Vector> read_sst_file(const fs::path& path)
{
    std::vector<Vector> out;
    std::ifstream f(path);
    // The file stem, such as "cb46", is the key of every vector in the file and is what the mask
    // patterns are matched against.
    std::string line, key = path.stem().string();
    Vector v;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Skips the letter and the separator after it. A record must be at least two characters
        // long, because substr throws when asked to start past the end.
        std::istringstream in(line.substr(2));
        // The Q expected after the instruction is dropped, as the core has no such register to
        // compare.
        unsigned unused_q;
        switch (line[0]) {
        // Starts from an empty vector: the port records are appended, so without this they would
        // pile up from one test to the next.
        case 'T': v = Vector{}; v.key = key; v.name = line.substr(2); break;
        case 'I': v.in = sst_regs(in, v.q); break;
        case 'F': v.out = sst_regs(in, unused_q); break;
        case 'M': v.mem_in = sst_memory(in); break;
        case 'N': v.mem_out = sst_memory(in); break;
        // Only the low 8 bits of the port address are kept, because the core passes no more to the
        // bus callbacks: 0x12FE is stored as 0xFE and can then equal the logged access.
        case 'P': {
            unsigned k, a, val;
            std::string dir;
            for (in >> k; k-- && in >> a >> val >> dir;)
                v.ports.push_back({static_cast<uint8_t>(a & 0xFF), static_cast<uint8_t>(val), dir[0]});
            break;
        }
        case 'C': in >> v.cycles; out.push_back(v); break;
        default: break;
        }
    }
    return out;
}

// Trace-set register lines: AF BC DE HL AF' BC' DE' HL' IX IY SP PC MEMPTR, then
// I R IFF1 IFF2 IM halted tstates.
void trace_regs(const std::string& l1, const std::string& l2, Regs& g, unsigned& tstates)
{
    std::istringstream a(l1), b(l2);
    // Read to step over it; the core keeps no such register.
    unsigned memptr;
    a >> std::hex >> g.af >> g.bc >> g.de >> g.hl >> g.af_ >> g.bc_ >> g.de_ >> g.hl_ >> g.ix >> g.iy >> g.sp >> g.pc >>
        memptr;
    b >> std::hex >> g.i >> g.r >> std::dec >> g.iff1 >> g.iff2 >> g.im >> g.halted >> tstates;
}

// Memory lines "address byte byte ... -1"; false at the lone "-1" or a blank line.
bool trace_memory(const std::string& line, std::vector<std::pair<unsigned, unsigned>>& m)
{
    std::istringstream in(line);
    std::string tok;
    if (!(in >> tok) || tok == "-1") return false;
    // The line gives only its first address and the bytes follow on from it: "1000 3e 05 -1"
    // yields 0x1000 = 0x3E and 0x1001 = 0x05. Past 0xFFFF the addresses go on from 0.
    unsigned a = std::stoul(tok, nullptr, 16);
    while (in >> tok && tok != "-1") m.emplace_back(a++ & 0xFFFF, std::stoul(tok, nullptr, 16));
    return true;
}

// Reads all the tests from one file first, then walks the results in the other and joins them by
// position. The names must agree at each step, so a result can never be attached to the wrong
// test.
std::vector<Vector> read_trace_set()
{
    std::vector<Vector> out;
    std::ifstream in(vectors_dir() / TRACE_DIR / "tests.in"), ex(vectors_dir() / TRACE_DIR / "tests.expected");
    std::string line, l1, l2;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        Vector v;
        v.key = v.name = line;
        std::getline(in, l1), std::getline(in, l2);
        trace_regs(l1, l2, v.in, v.cycles);
        // The call that returns false has already consumed the line ending the memory list, so the
        // outer loop resumes after it.
        while (std::getline(in, line) && trace_memory(line, v.mem_in)) {}
        out.push_back(v);
    }
    size_t k = 0;
    while (std::getline(ex, line)) {
        if (line.empty()) continue;
        // The size check comes first, as it guards the access to out[k] when there are more
        // results than tests. The empty list returned also fails the check for no vectors in
        // check().
        if (k >= out.size() || out[k].name != line) {
            ADD_FAILURE() << "trace set: tests.expected out of step at " << line;
            return {};
        }
        Vector& v = out[k++];
        // Event lines start with a space. The first line that does not is already the first
        // register line, which is why only the second one is read after the loop.
        while (std::getline(ex, line) && !line.empty() && line[0] == ' ') {
            std::istringstream e(line);
            unsigned t, a, d = 0;
            std::string type;
            // The time is decimal, but the address and data are hexadecimal. An event without data
            // leaves d at 0.
            e >> t >> type >> std::hex >> a >> d;
            // Only port reads and writes are kept. Other events are passed over, so this set
            // checks the total cycles but not when each bus access happens.
            if (type == "PR" || type == "PW")
                v.ports.push_back({static_cast<uint8_t>(a & 0xFF), static_cast<uint8_t>(d), type == "PR" ? 'r' : 'w'});
        }
        std::getline(ex, l2);
        trace_regs(line, l2, v.out, v.final_cycles);
        while (std::getline(ex, line) && trace_memory(line, v.mem_out)) {}
    }
    // Catches results missing at the end of the file; surplus or misplaced ones are caught by the
    // name check in the loop.
    if (k != out.size()) ADD_FAILURE() << "trace set: tests.expected has " << k << " of " << out.size() << " results";
    return out;
}

// ---- the test cases --------------------------------------------------------------------

// Skips when the vectors are absent (a user's clone); CI sets
// TALLIX_REQUIRE_SHARED=1 to make that a failure.
bool vectors_present(std::string& message)
{
    // Looks for one file of each set, so having only one of the sets counts as having none.
    if (fs::exists(vectors_dir() / "sst/index.txt") && fs::exists(vectors_dir() / TRACE_DIR / "tests.in")) return true;
    message = "processor test vectors not found in " + vectors_dir().string();
    return false;
}
bool vectors_required()
{
    const char* e = std::getenv("TALLIX_REQUIRE_SHARED");
    // Only the exact value "1" turns a skip into a failure; unset or anything else leaves it a
    // skip.
    return e && std::string(e) == "1";
}

void check(const std::vector<Vector>& vectors, const char* set_name, bool whole_run, const std::string& group)
{
    int failed = 0, masked_count = 0;
    // One bus serves the whole group, which works because run() hands its memory back zeroed. It
    // is on the heap because it holds a 64 KB array.
    auto bus = std::make_unique<FlatBus>();
    for (const Vector& v : vectors) {
        bool masked = false;
        const std::string diff = run(v, *bus, set_name, whole_run, masked);
        masked_count += masked;
        if (diff.empty()) continue;
        // Reports stop after 40 but the counting goes on, so the summary and the final expectation
        // see the true number.
        if (++failed <= 40) ADD_FAILURE() << set_name << '/' << v.key << " \"" << v.name << "\":" << diff;
    }
    std::printf("%s/%s: %zu vectors, %zu pass, %d fail (%d compared with a mask)\n", set_name, group.c_str(),
                vectors.size(), vectors.size() - static_cast<size_t>(failed), failed, masked_count);
    EXPECT_EQ(failed, 0) << "failing vectors in " << set_name << '/' << group;
    // Without this, a missing data file or a group that matches nothing would pass with no vector
    // run.
    EXPECT_FALSE(vectors.empty());
}

// The sst files grouped by prefix: unprefixed, CB, ED, DD, FD, DD CB, FD CB.
std::string sst_group(const std::string& stem)
{
    // A stem of two characters is an unprefixed opcode. The two four-letter prefixes are tested
    // before the fallback, which would otherwise put "ddcb__46" under "dd".
    if (stem.size() == 2) return "main";
    if (stem.rfind("ddcb", 0) == 0) return "ddcb";
    if (stem.rfind("fdcb", 0) == 0) return "fdcb";
    return stem.substr(0, 2);
}

// The file's one fixture: for the sst set, a test per group, the group its
// parameter; the trace set and the mask patterns have no parameter.
class Z80VectorsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Z80VectorsTest, SstVectorsMatchTheChip)
{
    std::string message;
    if (!vectors_present(message)) {
        if (vectors_required()) FAIL() << message << " (TALLIX_REQUIRE_SHARED=1)";
        GTEST_SKIP() << message;
    }
    std::ifstream index(vectors_dir() / "sst/index.txt");
    std::string line;
    std::vector<Vector> vectors;
    while (std::getline(index, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string file = line.substr(0, line.find(' '));
        if (sst_group(fs::path(file).stem().string()) != GetParam()) continue;
        auto some = read_sst_file(vectors_dir() / "sst" / file);
        vectors.insert(vectors.end(), some.begin(), some.end());
    }
    check(vectors, "sst", false, GetParam());
}
// No prefix: the groups are cases of the file's one suite.
INSTANTIATE_TEST_SUITE_P(, Z80VectorsTest, ::testing::Values("main", "cb", "ed", "dd", "fd", "ddcb", "fdcb"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(Z80VectorsTest, TraceVectorsMatchTheChip)
{
    std::string message;
    if (!vectors_present(message)) {
        if (vectors_required()) FAIL() << message << " (TALLIX_REQUIRE_SHARED=1)";
        GTEST_SKIP() << message;
    }
    const std::vector<Vector> vectors = read_trace_set();
    check(vectors, "trace", true, "all");
}

TEST_F(Z80VectorsTest, MaskPatternsMatchOnlyTheirOpcodes)
{
    EXPECT_TRUE(glob("cb[4-7][6e]", "cb7e"));
    EXPECT_FALSE(glob("cb[4-7][6e]", "cb47"));
    EXPECT_TRUE(glob("[df]dcb__[4-7]?", "fdcb__4a"));
    EXPECT_FALSE(glob("[df]dcb__[4-7]?", "ddcb__80"));
    EXPECT_TRUE(glob("3[7f]*", "37_2"));
    EXPECT_FALSE(glob("76", "7600"));
}

} // namespace
