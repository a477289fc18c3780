; Tallix BASIC: single-precision arithmetic in the machine's 4-byte format
; (mantissa low, middle, high with the sign in bit 7 and the leading 1
; implied; exponent with bias 128, 0 meaning zero), with the accumulator at
; 0x7921-0x7924 and the second operand in BCDE.
;
; A number is 0.1mmm... (binary) x 2^(exponent-128): 2 is 00 00 00 82, -0.5
; is 00 00 80 80, 7 is 00 00 60 83. The second operand of an operation sits
; in registers as B = exponent, C = high byte with the sign, D = middle,
; E = low, which is the order the bytes come in from memory at HL.
;
; Inside, a mantissa being worked on is C D E with the leading 1 made
; explicit, plus a fourth byte B below it that holds the next bits; its bit 0
; is kept as a "sticky" bit, set whenever a 1 was shifted out past it. With
; those eight extra bits every result can be rounded to nearest exactly as if
; it had been computed with all its bits (ties go to the even mantissa).
; Results that fall below the smallest number become 0; results above the
; largest give ?OVERFLOW ERROR. No routine here uses IX, IY or the
; alternate registers.

; The accumulator and the scratch bytes are named in sysvars.asm.

; ---------------------------------------------------------------- moves

; The first moves stand before 0x1E83 (CLEAR's entry for machine code),
; the rest of the routines after it.
FP_MOVES	MACRO

; fp_ld_fac_hl: FAC <- the 4 bytes at HL.
; Out: HL after them. Keeps A, BC and DE.
fp_ld_fac_hl:
	push de
	push bc
	ld de,FACLO
	ld bc,4
	ldir
	pop bc
	pop de
	ret

; fp_st_fac_hl: the 4 bytes at HL <- FAC.
; Out: HL after them. Keeps A, BC and DE.
fp_st_fac_hl:
	push de
	push bc
	ex de,hl
	ld hl,FACLO
	ld bc,4
	ldir
	ex de,hl
	pop bc
	pop de
	ret

; fp_ld_bcde_hl: BCDE <- the 4 bytes at HL (E = (HL), D, C, B = (HL+3)).
; Out: HL after them. Keeps A.
fp_ld_bcde_hl:
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld c,(hl)
	inc hl
	ld b,(hl)
	inc hl
	ret

	ENDM

FLOAT	MACRO
; fp_ld_bcde_fac: BCDE <- FAC. Keeps A and HL.
fp_ld_bcde_fac:
	ld de,(FACLO)
	ld bc,(FACHI)
	ret

; fp_ld_fac_bcde: FAC <- BCDE. Keeps all registers.
fp_ld_fac_bcde:
	ld (FACLO),de
	ld (FACHI),bc
	ret

; fswap: exchange FAC and BCDE. Changes A and HL.
fswap:	ld hl,FACLO
	ld a,(hl)
	ld (hl),e
	ld e,a
	inc hl
	ld a,(hl)
	ld (hl),d
	ld d,a
	inc hl
	ld a,(hl)
	ld (hl),c
	ld c,a
	inc hl
	ld a,(hl)
	ld (hl),b
	ld b,a
	ret

; ---------------------------------------------------------------- signs

; fp_neg: FAC <- -FAC (0 stays 0). Changes A and HL.
fp_neg:	ld a,(FACEXP)
	or a
	ret z
	ld hl,FACHI
	ld a,(hl)
	xor 0x80
	ld (hl),a
	ret

; fn_abs: FAC <- |FAC|. Changes HL.
fn_abs:	ld hl,FACHI
	res 7,(hl)
	ret

; fp_sign: A = 0 when FAC is 0, 1 when positive, 0xFF when negative, with
; the flags as "or a" leaves them. Changes nothing else.
fp_sign:
	ld a,(FACEXP)
	or a
	ret z
	ld a,(FACHI)
; fsgn_a: A = 0xFF when bit 7 of A is set, else 1; flags as for fp_sign.
fsgn_a:	rla
	sbc a,a
	or 1
	ret

; fn_sgn: FAC <- -1, 0 or 1 by the sign of FAC (single, VALTYPE 4).
; Changes AF, BC, DE, HL.
fn_sgn:	call fp_sign
	ld l,a
	rla
	sbc a,a
	ld h,a
	jp fp_from_int

; fp_cmp: compare FAC with BCDE. A = 0 when equal, 1 when FAC > BCDE,
; 0xFF when FAC < BCDE, flags as "or a" leaves them. Keeps BC and DE;
; changes HL.
fp_cmp:	ld a,b
	or a
	jr z,fp_sign			; against 0: the sign of FAC
	ld a,(FACEXP)
	or a
	ld a,c
	jr z,fcmp_zero			; 0 against BCDE: the other way round
	ld hl,FACHI
	xor (hl)
	ld a,(hl)
	jp m,fsgn_a			; signs differ: FAC's sign decides
	ld a,(FACEXP)			; same sign: compare the magnitudes
	cp b
	jr nz,fcmp_ne
	ld a,(hl)
	cp c
	jr nz,fcmp_ne
	dec hl
	ld a,(hl)
	cp d
	jr nz,fcmp_ne
	dec hl
	ld a,(hl)
	cp e
	jr nz,fcmp_ne
	xor a
	ret
fcmp_ne:				; carry: |FAC| < |BCDE|
	rra
	xor c				; turned round for negative numbers
	jr fsgn_a
fcmp_zero:
	cpl
	jr fsgn_a

; ---------------------------------------------------------------- rounding

; fshr: shift the mantissa C D E B right by A bits (any count), bytes at a
; time while it can; whatever falls out past B sets B's sticky bit 0.
; Changes AF and L.
fshr:	sub 8
	jr c,fshr_bits
	ld l,a
	ld a,b
	ld b,e
	ld e,d
	ld d,c
	ld c,0
	or a
	jr z,fshr_next
	set 0,b
fshr_next:
	ld a,l
	jr fshr
fshr_bits:
	add a,8
	ret z
	ld l,a
fshr_l:	srl c
	rr d
	rr e
	rr b
	jr nc,fshr_nc
	set 0,b
fshr_nc:
	dec l
	jr nz,fshr_l
	ret

; fp_zero: FAC <- 0. Out: A = 0, HL = 0.
fp_zero:
	xor a
	ld h,a
	ld l,a
	ld (FACLO),hl
	ld (FACHI),hl
	ret

; fnorm: the result C D E B (B the bits below the mantissa), exponent at
; FACEXP and sign in bit 7 of FSIGN, normalised, rounded to nearest and
; packed into the FAC. A mantissa of 0, or an exponent that falls to 0 while
; normalising, gives 0; rounding up past the largest number gives
; ?OVERFLOW ERROR. Changes AF, BC, DE, HL.
fnorm:	ld hl,FACEXP
fnorm_byte:
	ld a,c
	or a
	jp m,fround
	jr nz,fnorm_bits
	or d				; a whole byte of leading zeros
	or e
	or b
	jr z,fp_zero
	ld c,d
	ld d,e
	ld e,b
	ld b,0
	ld a,(hl)
	sub 8
	ld (hl),a
	jr z,fp_zero
	jr c,fp_zero
	jr fnorm_byte
fnorm_bits:
	dec (hl)
	jr z,fp_zero
	sla b
	rl e
	rl d
	rl c
	jp p,fnorm_bits
; fround: round C D E B and pack; HL = FACEXP, bit 7 of C set.
fround:	ld a,b
	cp 0x80
	jr c,fpack			; below half: down
	jr nz,fround_up			; above half: up
	bit 0,e				; exactly half: to the even one
	jr z,fpack
fround_up:
	inc e
	jr nz,fpack
	inc d
	jr nz,fpack
	inc c
	jr nz,fpack
	ld c,0x80			; 0.111...1 rounded up is 1.000
	inc (hl)
	jp z,overr
fpack:	ld a,(FSIGN)
	xor c
	and 0x80
	xor c				; the sign in place of the leading 1
	dec hl
	ld (hl),a
	dec hl
	ld (hl),d
	dec hl
	ld (hl),e
	ret

; ---------------------------------------------------------------- add

; fp_sub: FAC <- BCDE - FAC. fp_add: FAC <- BCDE + FAC. VALTYPE = 4.
; The operand with the smaller exponent is shifted right to line up with the
; other; its bits shifted out are kept in B for the rounding.
; Changes AF, BC, DE, HL.
fp_sub:	call fp_neg
fp_add:	ld a,4
	ld (VALTYPE),a
	ld a,b
	or a
	ret z				; x + 0
	ld a,(FACEXP)
	or a
	jp z,fp_ld_fac_bcde		; 0 + x
	sub b
	jr nc,fadd_order
	neg				; BCDE is larger: it goes into the FAC
	push af
	call fswap
	pop af
fadd_order:				; A = exponent difference, FAC the larger
	cp 26
	ret nc				; too small to change the larger one
	push af
	ld hl,FACHI
	ld a,(hl)
	ld (FSIGN),a			; the result takes the larger one's sign
	xor c
	set 7,(hl)			; both leading 1s made explicit
	set 7,c
	ld b,0
	ld h,a				; bit 7 of H: the signs differ
	pop af
	push hl
	call fshr
	pop af				; A = H
	ld hl,FACLO
	rla
	jr c,fadd_sub
	ld a,(hl)			; same signs: add the magnitudes
	add a,e
	ld e,a
	inc hl
	ld a,(hl)
	adc a,d
	ld d,a
	inc hl
	ld a,(hl)
	adc a,c
	ld c,a
	jp nc,fnorm
	rr c				; a carry out: one place right
	rr d
	rr e
	rr b
	jr nc,fadd_up
	set 0,b
fadd_up:
	ld hl,FACEXP
	inc (hl)
	jp z,overr
	jp fround
fadd_sub:				; signs differ: larger minus smaller
	xor a
	sub b
	ld b,a
	ld a,(hl)
	sbc a,e
	ld e,a
	inc hl
	ld a,(hl)
	sbc a,d
	ld d,a
	inc hl
	ld a,(hl)
	sbc a,c
	ld c,a
	jp nc,fnorm
	ld hl,FSIGN			; equal exponents and the FAC's mantissa
	ld a,(hl)			; was the smaller: turn the sign and the
	cpl				; difference round (nothing was shifted,
	ld (hl),a			; so B is 0)
	xor a
	sub e
	ld e,a
	ld a,0
	sbc a,d
	ld d,a
	ld a,0
	sbc a,c
	ld c,a
	jp fnorm

; ---------------------------------------------------------------- multiply

; fp_mul: FAC <- BCDE * FAC. VALTYPE = 4.
; The 24-bit mantissas are multiplied a byte of the FAC's at a time (a zero
; byte, as in most whole numbers, is a single byte move). The top 32 bits of
; the 48-bit product are kept and the rest only as the sticky bit.
; Changes AF, BC, DE, HL.
fp_mul:	ld a,4
	ld (VALTYPE),a
	ld a,b
	or a
	jp z,fp_zero			; x * 0
	ld a,(FACEXP)
	or a
	ret z				; 0 * x
	call fmul_prep
	ld a,(FACLO)
	ld b,a
	xor a				; the product A H L B starts at 0
	ld h,a
	ld l,a
	call fmul8
	push af
	ld a,b				; the lowest product byte: only its
fmul_mid:				; being 0 or not matters
	ld (FSTICKY),a
	ld a,(FACMID)
	ld b,a
	pop af
	call fmul8
	push af
	ld a,(FSTICKY)
	or b
	ld (FSTICKY),a
	ld a,(FACHI)
	or 0x80
	ld b,a
	pop af
	call fmul8
	rra				; the last carry in
	rr h
	rr l
	rr b
	jr nc,fmul_st
	set 0,b
fmul_st:
	ld c,a
	ld a,(FSTICKY)
	or a
	jr z,fmd_tail
	set 0,b
; fmd_tail: the product or quotient C H L B (1/4 <= it < 1, as a fraction)
; with FACEXP one less than its exponent when it is 1/2 or more.
fmd_tail:
	ld d,h
	ld e,l
	ld hl,FACEXP
	bit 7,c
	jr z,fmd_shift
	inc (hl)
	jp z,overr
	jp fround
fmd_shift:
	ld a,(hl)
	or a
	jp z,fp_zero
	sla b
	rl e
	rl d
	rl c
	jp fround

; fmul_ext: as fp_mul, with the FAC's mantissa going on for one more byte
; at FEXT (0x7920), so a 32-bit multiplier; both operands not 0. Used to
; scale a number being read with a single rounding.
fmul_ext:
	ld a,(FACEXP)
	call fmul_prep
	ld a,(FEXT)
	ld b,a
	xor a
	ld h,a
	ld l,a
	call fmul8
	push af
	ld a,b
	ld (FSTICKY),a
	ld a,(FACLO)
	ld b,a
	pop af
	call fmul8
	push af
	ld a,(FSTICKY)
	or b
	jr fmul_mid

; fmul_prep: A = the FAC's exponent, B = the other's (neither 0). Sets
; FACEXP to the product's exponent less 1 (e1 + e2 - 129), FSIGN to its
; sign, and the leading 1 in C. A product far too small ends the caller
; with 0; too large, with ?OVERFLOW ERROR.
fmul_prep:
	add a,b
	jr c,fmul_big
	sub 129
	jr nc,fmul_exp
	pop hl
	jp fp_zero
fmul_big:
	sub 129
	jp nc,overr
fmul_exp:
	ld (FACEXP),a
	ld a,(FACHI)
	xor c
	ld (FSIGN),a
	set 7,c				; the multiplicand C D E
	ret

; fmul8: one byte B of the multiplier into the product A H L (with the
; carry of the last addition still pending), multiplicand C D E. The product
; moves down through B as the multiplier bits leave it.
fmul8:	inc b
	dec b
	jr z,fmul8_zero
	REPT 8
	rra
	rr h
	rr l
	rr b
	jr nc,$+4
	add hl,de
	adc a,c
	ENDM
	ret
fmul8_zero:				; eight places down in one move
	ld b,l
	ld l,h
	ld h,a
	ld a,0
	rla
	ret

; ---------------------------------------------------------------- divide

; fp_div: FAC <- BCDE / FAC, VALTYPE = 4. ?DIVISION BY ZERO ERROR when FAC
; is 0. Restoring division of the 24-bit mantissas for 32 quotient bits; a
; remainder left over sets the sticky bit. fdiv_ext: the same with the
; dividend going on for one more byte, in FSTICKY (used to scale a number
; being read with a single rounding). Changes AF, BC, DE, HL.
fp_div:	xor a
	ld (FSTICKY),a
fdiv_ext:
	ld a,4
	ld (VALTYPE),a
	ld a,(FACEXP)
	or a
	jp z,dzerr
	ld a,b
	or a
	jp z,fp_zero			; 0 / x
	ld hl,FACEXP			; exponent - 1: e1 - e2 + 128, 0..255
	sub (hl)
	jr c,fdiv_neg
	add a,128
	jp c,overr
	jr fdiv_exp
fdiv_neg:
	sub 128
	jp c,fp_zero
fdiv_exp:
	ld (hl),a
	ld a,(FACHI)
	xor c
	ld (FSIGN),a
	ex de,hl			; the dividend (remainder) B H L
	ld a,c
	or 0x80
	ld b,a
	ld de,(FACLO)			; the divisor C D E
	ld a,(FACHI)
	or 0x80
	ld c,a
	ld a,(FSTICKY)
	or a				; carry clear
	ld a,b				; the remainder A H L
	jr nz,fdiv_x
	call fdiv8
fdiv_2:	push bc
	call fdiv8
	push bc
	call fdiv8
	push bc
	call fdiv8
	jr c,fdiv_st			; what is left over: sticky
	or h
	or l
	jr z,fdiv_ex
fdiv_st:
	res 0,b				; (B holds the bits inverted)
fdiv_ex:
	ld a,b
	cpl
	ld b,a
	pop hl
	ld a,h
	cpl
	ld e,a
	pop hl
	ld a,h
	cpl
	ld d,a
	pop hl
	ld a,h
	cpl
	ld c,a
	ld h,d
	ld l,e
	jp fmd_tail
fdiv_x:	call fdiv8x
	jr fdiv_2

; fdiv8x: fdiv8 for the first quotient byte of fdiv_ext, the dividend's
; extra byte (FSTICKY) shifted into the remainder as it doubles.
fdiv8x:	ld b,1
fdiv8x_l:
	jr c,fdiv8x_big
	sbc hl,de
	sbc a,c
	jr nc,fdiv8x_q
	add hl,de
	adc a,c
fdiv8x_q:
	rl b
	jr c,fdbl_x			; (the last doubling returns)
	call fdbl_x
	jr fdiv8x_l
fdiv8x_big:
	or a
	sbc hl,de
	sbc a,c
	or a
	jr fdiv8x_q
fdbl_x:	push hl
	ld hl,FSTICKY
	sla (hl)
	pop hl
	adc hl,hl
	adc a,a
	ret

; fdiv8: eight quotient bits into B, inverted (the borrow of each trial
; subtraction is the bit's complement, so it goes in as it comes).
; Remainder A H L (carry: its bit 24), divisor C D E. Returns with the
; remainder doubled for the next bits.
fdiv8:	ld b,1				; the 1 leaves B after eight bits
fdiv8_l:
	jr c,fdiv8_big			; 2^24 or more: surely larger
	sbc hl,de
	sbc a,c
	jr nc,fdiv8_q			; it fitted: no borrow, bit 1
	add hl,de			; too small: put it back (this
	adc a,c				; carries out: bit 0)
fdiv8_q:
	rl b
	jr c,fdiv8_end
	add hl,hl
	adc a,a
	jr fdiv8_l
fdiv8_big:
	or a
	sbc hl,de
	sbc a,c
	or a
	jr fdiv8_q
fdiv8_end:
	add hl,hl
	adc a,a
	ret

; fadd_hl: FAC <- (the number at HL) + FAC. fmul_hl: the same, times.
; Change AF, BC, DE, HL.
fadd_hl:
	call fp_ld_bcde_hl
	jp fp_add
fmul_hl:
	call fp_ld_bcde_hl
	jp fp_mul

; fp_sgl_to_dbl: the single in the FAC as a double (VALTYPE 8): its four
; extra low mantissa bytes at 0x791D-0x7920 made 0. Changes HL.
fp_sgl_to_dbl:
	ld hl,0
	ld (FAC),hl
	ld (FAC+2),hl
	ld hl,VALTYPE
	ld (hl),8
	ret

; fp_dbl_to_sgl: the double in the FAC (8 bytes at 0x791D-0x7924) rounded to
; nearest to a single (VALTYPE 4). Changes AF, BC, DE, HL.
fp_dbl_to_sgl:
	ld a,4
	ld (VALTYPE),a
	ld hl,FAC			; the three lowest bytes only as a
	ld a,(hl)			; sticky bit below FEXT
	inc hl
	or (hl)
	inc hl
	or (hl)
	jr z,fround_ext
	inc hl
	set 0,(hl)
; fround_ext: the FAC's mantissa with the extra byte at FEXT rounded to
; nearest into the FAC. Changes AF, BC, DE, HL.
fround_ext:
	ld a,(FACEXP)
	or a
	ret z
	ld de,(FACLO)
	ld a,(FACHI)
	ld (FSIGN),a
	or 0x80
	ld c,a
	ld a,(FEXT)
	ld b,a
	ld hl,FACEXP
	jp fround

; ---------------------------------------------------------------- integers

; fp_from_int: FAC <- the signed integer in HL, as a single; VALTYPE = 4.
; The magnitude is shifted up in HL until its leading 1 is at the top
; (a byte at once when the high byte is 0); 16 bits always fit exactly.
; Changes AF, B, HL.
fp_from_int:
	ld a,4
	ld (VALTYPE),a
	ld a,h
	or l
	jp z,fp_zero
	ld a,h
	push af				; the sign in bit 7
	or a
	call m,fneg_hl
	ld b,128+16
	ld a,h
	or a
	jr nz,ffi_bits
	ld h,l
	ld l,a
	ld b,128+8
ffi_bits:
	bit 7,h
	jr nz,ffi_pack
ffi_l:	dec b
	add hl,hl
	jr nc,ffi_l
	rr h				; the leading 1 went out: back in
	rr l
	inc b
ffi_pack:
	ld a,b
	ld (FACEXP),a
	pop af
	xor h
	and 0x80
	xor h				; the sign in place of the leading 1
	ld h,a
	ld (FACMID),hl
	xor a
	ld (FACLO),a
	ret

; fneg_hl: HL <- -HL. Changes A.
fneg_hl:
	xor a
	sub l
	ld l,a
	sbc a,a
	sub h
	ld h,a
	ret

; fint_mag: the whole part of |FAC| (a single) in C D E and the bits of the
; fraction below it in B (0 when the number is whole). Carry when |FAC| is
; 2^24 or more. Keeps the FAC. Changes AF, BC, DE, HL.
fint_mag:
	ld hl,FACLO
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld a,(hl)
	or 0x80
	ld c,a
	inc hl
	ld b,0
	ld a,(hl)
	or a
	jr z,fint_zero
	ld a,128+24
	sub (hl)
	ret c
	cp 32
	jr c,fint_sh
	ld a,32				; all of it is fraction
fint_sh:
	call fshr
	or a
	ret
fint_zero:
	ld c,a
	ld d,a
	ld e,a
	ret

; fn_int: FAC <- the largest whole number not above FAC (INT(-1.5) = -2).
; Changes AF, BC, DE, HL.
fn_int:	ld a,(FACEXP)
	cp 128+24
	ret nc				; no fraction bits at all
	call fint_mag
	ld a,b
	or a
	ret z				; whole already
	ld b,0
	ld a,(FACHI)
	ld (FSIGN),a
	or a
	jp p,fn_int_pk
	inc e				; below zero: one further down
	jr nz,fn_int_pk
	inc d
	jr nz,fn_int_pk
	inc c
fn_int_pk:
	ld a,128+24
	ld (FACEXP),a
	jp fnorm

; fp_to_hl: HL <- FAC (integer or single) truncated toward zero, negative
; numbers in two's complement. Carry when outside -32768..65535.
; Keeps the FAC. Changes AF.
fp_to_hl:
	ld a,(VALTYPE)
	cp 4
	jr nc,fth_single
	ld hl,(FACLO)			; an integer already
	or a
	ret
fth_single:
	ld hl,0
	ld a,(FACEXP)
	sub 129
	ccf
	ret nc				; below 1 (or 0): 0
	cp 16
	ccf
	ret c				; 65536 or more
	ld hl,(FACMID)			; the top 16 bits of the mantissa,
	set 7,h				; shifted down to the whole part
	sub 15
	neg
	jr z,fth_sign
	cp 8
	jr c,fth_bits
	ld l,h
	ld h,0
	sub 8
	jr z,fth_sign
fth_bits:
	srl h
	rr l
	dec a
	jr nz,fth_bits
fth_sign:
	ld a,(FACHI)
	or a
	ret p
	call fneg_hl			; -1..-32768 turn negative,
	ld a,h				; larger magnitudes do not
	or l
	ret z
	ld a,h
	rla
	ccf
	ret

; fp_to_int: HL <- FAC truncated toward zero, for AND, OR, NOT and integer
; variables; ?OVERFLOW ERROR outside -32768..32767. Keeps the FAC.
; Changes AF.
fp_to_int:
	call fp_to_hl
	jp c,overr
	ld a,(VALTYPE)
	cp 4
	ret c
	ld a,(FACHI)
	or a
	ret m
	bit 7,h
	ret z
	jp overr

; fp_to_addr: HL <- FAC truncated toward zero, for addresses and ports:
; -32768..65535, negative numbers as two's complement (so -1 and 65535 are
; the same address); ?FUNCTION CODE ERROR outside. Keeps the FAC.
; Changes AF.
fp_to_addr:
	call fp_to_hl
	ret nc
	jp fcerr
	ENDM
