; Processor benchmark workload: a Z80 program that mixes the instruction
; groups a real program uses. Each pass runs a sieve of Eratosthenes (block
; fill, 16-bit adds, compares, conditional jumps), a bitwise CRC-16 (CB shifts
; and rotates, XOR, DJNZ, PUSH/POP), block copies with indexed arithmetic and
; bit operations, a search with CPIR, a shift-and-add multiply and a chain of
; calls and conditional returns. The host patches the pass count at PASSES
; and runs until the final HALT; RESULT holds a checksum of the last pass.

N       equ 2048            ; sieve size
FLAGS   equ 8000h           ; sieve flags
BUF1    equ 9000h
BUF2    equ 0A000h

        org 0
        jp main
PASSES: dw 100              ; patched by the host
RESULT: dw 0

main:   ld sp,0
        ld hl,(PASSES)
pass:   push hl
        call sieve
        call crc
        call copy
        call search
        call multiply
        call chain
        ld a,e
        out (0FEh),a
        pop hl
        dec hl
        ld a,h
        or l
        jr nz,pass
        halt

; Sieve over N flags; leaves the number of primes in DE.
sieve:  ld hl,FLAGS
        ld (hl),1
        ld de,FLAGS+1
        ld bc,N-1
        ldir
        ld bc,2
sv_loop:
        ld hl,FLAGS
        add hl,bc
        ld a,(hl)
        or a
        jr z,sv_next
        ld d,b
        ld e,c
        add hl,de
sv_mark:
        ld a,h
        cp high (FLAGS+N)
        jr nc,sv_next
        ld (hl),0
        add hl,de
        jr sv_mark
sv_next:
        inc bc
        ld a,c
        cp 46               ; up to the square root of N
        jr c,sv_loop
        ld hl,FLAGS+2
        ld bc,N-2
        ld de,0
sv_count:
        ld a,(hl)
        add a,e
        ld e,a
        jr nc,sv_nc
        inc d
sv_nc:  inc hl
        dec bc
        ld a,b
        or c
        jr nz,sv_count
        ret

; CRC-16 (polynomial 1021h) of the first 512 bytes of memory, into RESULT.
crc:    ld hl,0
        ld de,0FFFFh
        ld bc,512
crc_byte:
        ld a,(hl)
        xor d
        ld d,a
        push bc
        ld b,8
crc_bit:
        sla e
        rl d
        jr nc,crc_next
        ld a,d
        xor 10h
        ld d,a
        ld a,e
        xor 21h
        ld e,a
crc_next:
        djnz crc_bit
        pop bc
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,crc_byte
        ld (RESULT),de
        ret

; Block copies forward and backward, then a pass over the copy with indexed
; loads, arithmetic and bit operations on memory.
copy:   ld hl,FLAGS
        ld de,BUF1
        ld bc,1024
        ldir
        ld hl,BUF1+1023
        ld de,BUF2+1023
        ld bc,1024
        lddr
        ld ix,BUF1
        ld iy,BUF2
        ld b,128
cp_loop:
        ld a,(ix+0)
        add a,(ix+1)
        xor (iy+2)
        ld (iy+0),a
        rlc (iy+0)
        srl (iy+1)
        bit 0,(iy+0)
        jr z,cp_skip
        set 7,(iy+1)
        res 0,(ix+1)
cp_skip:
        inc ix
        inc ix
        inc iy
        inc iy
        djnz cp_loop
        ret

; Searches BUF2 for a few byte values with CPIR.
search: ld e,4
se_loop:
        ld hl,BUF2
        ld bc,512
        ld a,e
        cpir
        dec e
        jr nz,se_loop
        ret

; 16 x 8 shift-and-add multiplications, summed into HL'.
multiply:
        exx
        ld hl,0
        exx
        ld c,60
mu_loop:
        ld de,1234
        ld a,c
        ld hl,0
        ld b,8
mu_bit: add hl,hl
        rla
        jr nc,mu_noadd
        add hl,de
mu_noadd:
        djnz mu_bit
        push hl
        exx
        pop de
        add hl,de
        exx
        dec c
        jr nz,mu_loop
        ret

; Fibonacci numbers modulo 65536 with a call per step; the callee returns early
; on three steps out of four and otherwise subtracts and exchanges.
chain:  ld b,200
        ld hl,1
        ld de,1
ch_loop:
        push hl
        add hl,de
        pop de
        call ch_step
        djnz ch_loop
        ld (RESULT+1),a
        ret
ch_step:
        ld a,l
        and 3
        ret nz
        push hl
        or a
        sbc hl,de
        ex de,hl
        adc hl,de
        ex de,hl
        pop hl
        ret
