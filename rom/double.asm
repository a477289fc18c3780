; Tallix BASIC: double precision, in the machine's 8-byte format: the
; single's four bytes (mantissa low, middle, high with the sign in bit 7,
; exponent with bias 128) with four more mantissa bytes below them, lowest
; first. In the FAC these are 0x791D-0x7920, the single part 0x7921-0x7924;
; the second operand of an operation is the same 8 bytes in FARG
; (0x7927-0x792E). So the mantissa is 56 bits with the leading 1 implied,
; and a double's single part is the double cut short.
;
; While a number is worked on its mantissa is the 7 bytes FAC..FAC+6 with
; the leading 1 explicit, and a guard byte below them (FACG, FARGG for FARG)
; holds the next bits; its bit 0 is sticky, set whenever a 1 was shifted out
; past it. Results are rounded to nearest from those bits (ties to the even
; mantissa), as the single routines do. Below the smallest number a result
; is 0, above the largest ?OVERFLOW ERROR. No routine here uses IX, IY or
; the alternate registers.
;
; Work space (sysvars.asm): FACG, FARGG, DSIGN, DARGHI, DWORK for the
; arithmetic; DBUF (the text), DSAVE, DX, DFORCE, DEXPL and DSTART for reading
; and writing numbers.

; ---------------------------------------------------------------- basics

DBL_MOVES	MACRO
; dfac_arg: FARG <- FAC. dld_arg_hl: FARG <- the 8 bytes at HL. dst_fac_hl:
; the 8 bytes at HL <- FAC. dld_fac_hl: FAC <- the 8 bytes at HL.
; Change BC, DE, HL.
dfac_arg:
	ld hl,FAC
dld_arg_hl:
	ld de,FARG
	jr dcopy8
dst_fac_hl:
	ex de,hl
	ld hl,FAC
	jr dcopy8
dld_fac_hl:
	ld de,FAC
dcopy8:	ld bc,8
	ldir
	ret
	ENDM

DBL_ZERO	MACRO
; dzero: FAC <- 0 as a double (its guard byte too). dset8: VALTYPE <- 8.
; dclr8: FACG..FAC+6 <- 0, HL = FAC+7, A = 0. Change AF, B, HL.
dzero:	call dclr8
	ld (hl),a
dset8:	ld a,8
	ld (VALTYPE),a
	ret
dclr8:	ld hl,FACG
	ld b,8
	xor a
dclr8_l:
	ld (hl),a
	inc hl
	djnz dclr8_l
	ret

; dint_fac: FAC <- the integer HL as a double. Changes AF, B, HL.
dint_fac:
	call fp_from_int
	jp fp_sgl_to_dbl

; dinc7: the mantissa FAC..FAC+6 plus 1; Z when it carried out of the top.
; Changes B, HL.
dinc7:	ld hl,FAC
	ld b,7
dinc7_l:
	inc (hl)
	ret nz
	inc hl
	djnz dinc7_l
	ret
	ENDM

DBL_SHIFT	MACRO
; drr8: the 8 bytes from HL down (HL on the top one) one bit right, the
; carry going in at the top; a 1 that leaves the bottom byte sets its bit 0.
; Out: HL on the bottom byte. Changes B, F.
drr8:	ld b,8
drr8_l:	rr (hl)
	dec hl
	djnz drr8_l
	inc hl
	ret nc
	set 0,(hl)
	ret

; dadc8, dsbc8: the B bytes at DE (lowest first) plus, or minus, those at
; HL, with the carry; the carry out. Change AF, B, DE, HL.
dadc8:	ld a,(de)
	adc a,(hl)
	ld (de),a
	inc hl
	inc de
	djnz dadc8
	ret
dsbc8:	ld a,(de)
	sbc a,(hl)
	ld (de),a
	inc hl
	inc de
	djnz dsbc8
	ret

; drl8: the 8 bytes from HL up (HL on the bottom one) one bit left, the
; carry going in at the bottom. Changes B, HL, F.
drl8:	ld b,8
drl8_l:	rl (hl)
	inc hl
	djnz drl8_l
	ret
	ENDM

DBL_SHR	MACRO
; dshr: the 8 bytes from HL up (HL on the bottom one, the guard byte) right
; by A bits, a byte at once while it can; what leaves the bottom byte sets
; its bit 0. Keeps HL; changes AF, BC, DE.
dshr:	cp 8
	jr c,dshr_bits
	sub 8
	push af
	push hl
	ld a,(hl)			; the bottom byte goes: sticky
	ld d,h
	ld e,l
	inc hl
	ld bc,7
	ldir
	ex de,hl
	ld (hl),0
	pop hl
	or a
	jr z,dshr_next
	set 0,(hl)
dshr_next:
	pop af
	jr dshr
dshr_bits:
	or a
	ret z
	push hl
	ld de,7
	add hl,de
	or a
	call drr8
	pop hl
	dec a
	jr dshr_bits
	ENDM

; ---------------------------------------------------------------- add

DBL_ADD	MACRO
; dsub: FAC <- FAC - FARG. dadd: FAC <- FAC + FARG. VALTYPE 8; FARG is used
; up. The operand with the smaller exponent is shifted right to line up
; with the other, its bits shifted out kept in its guard byte for the
; rounding; then the magnitudes are added, or FARG's taken from the FAC's,
; and a difference below 0 turned round with the sign. Changes AF, BC, DE,
; HL.
dsub:	ld hl,FARG+6
	ld a,(hl)
	xor 0x80
	ld (hl),a
dadd:	ld a,(FARG+7)
	or a
	jp z,dset8			; x + 0 (0 + y is y plus a sticky bit)
	ld a,(FAC+7)
	ld hl,FARG+7
	sub (hl)			; A = the exponent difference
	ld de,FARGG			; the smaller one moves: FARG, or
	jr nc,dadd_order
	neg
	ld c,a
	ld a,(hl)			; the FAC, and then the sum takes
	ld (FAC+7),a			; FARG's exponent
	ld a,c
	ld de,FACG
dadd_order:
	ld c,a
	ld a,(FAC+6)
	ld (DSIGN),a			; the FAC's sign, turned round below
	ld hl,FARG+6			; when the difference is negative
	xor (hl)
	push af				; bit 7: the signs differ
	set 7,(hl)			; both leading 1s made explicit
	ld hl,FAC+6
	set 7,(hl)
	xor a
	ld (FACG),a
	ld (FARGG),a
	ld a,c
	ex de,hl
	call dshr
	pop af
	ld hl,FARGG
	ld de,FACG
	ld b,8
	rla
	jr c,dadd_sub
	call dadc8			; same signs: add the magnitudes
	jp nc,dnorm
	ld hl,FAC+6			; a carry out: one place right
	call drr8
	ld hl,FAC+7
	inc (hl)
	jp z,overr
	jp dround
dadd_sub:				; signs differ: the FAC's less FARG's
	or a
	call dsbc8
	jp nc,dnorm
	ld hl,DSIGN			; the FAC's was the smaller: turn the
	ld a,(hl)			; sign and the difference round
	cpl
	ld (hl),a
	ld hl,FACG
	ld b,8
	or a
dneg_l:	ld a,0
	sbc a,(hl)
	ld (hl),a
	inc hl
	djnz dneg_l
	jp dnorm
	ENDM

; ---------------------------------------------------------------- rounding

DBL_NORM	MACRO
; dnorm: the result in FACG..FAC+6 (the guard byte, then the mantissa),
; exponent at FAC+7 and sign in bit 7 of DSIGN, normalised (a bit at a
; time), rounded to nearest and packed into the FAC; VALTYPE 8. A mantissa
; of 0, or an exponent that falls to 0 while normalising, gives 0; rounding
; up past the largest number gives ?OVERFLOW ERROR. Changes AF, BC, DE, HL.
dnorm:	ld hl,FAC+7
	ld a,(FAC+6)
	or a
	jp m,dround
	dec (hl)
	jp z,dzero
	ld hl,FACG
	or a
	call drl8
	jr dnorm
; dround: round FACG..FAC+6 (bit 7 of FAC+6 set) and pack.
dround:	ld a,(FACG)
	cp 0x80
	jr c,dpack			; below half: down
	jr nz,dround_up			; above half: up
	ld a,(FAC)			; exactly half: to the even one
	rra
	jr nc,dpack
dround_up:
	call dinc7
	jr nz,dpack
	ld a,0x80			; 0.111...1 rounded up is 1.000
	ld (FAC+6),a
	ld hl,FAC+7
	inc (hl)
	jp z,overr
dpack:	ld a,(DSIGN)
	ld hl,FAC+6
	xor (hl)
	and 0x80
	xor (hl)			; the sign in place of the leading 1
	ld (hl),a
	jp dset8

; dmd_tail: a product or quotient in FACG..FAC+6 from 1/4 to below 1, FAC+7
; one less than its exponent when it is 1/2 or more; FARG's top byte put
; back. Normalised, rounded and packed as dnorm does.
dmd_tail:
	ld a,(DARGHI)
	ld (FARG+6),a
	ld hl,FAC+7
	ld a,(FAC+6)
	or a
	jp p,dmd_shift
	inc (hl)
	jp z,overr
	jr dround
dmd_shift:
	ld a,(hl)
	or a
	jp z,dzero
	ld hl,FACG
	or a
	call drl8
	jr dround
	ENDM

; ---------------------------------------------------------------- multiply

DBL_MUL	MACRO
; dmul: FAC <- FAC x FARG, VALTYPE 8; FARG kept. The mantissas are
; multiplied a byte of FARG's at a time, lowest first: for each 1 bit the
; FAC's mantissa (copied to DWORK) is added to the top of the product, which
; then moves one place right, so that the top 64 bits of the 112-bit
; product stay and the rest only as the sticky bit. A zero byte, as whole
; numbers and powers of ten have many, moves the product a byte at once.
; Changes AF, BC, DE, HL.
dmul:	ld a,(FARG+7)
	or a
	jp z,dzero			; x * 0
	ld a,(FAC+7)
	or a
	jp z,dset8			; 0 * x
	ld hl,FARG+7			; the exponent less 1: e1 + e2 - 129
	add a,(hl)
	jr c,dmul_big
	sub 129
	jr nc,dmul_exp
	jp dzero
dmul_big:
	sub 129
	jp nc,overr
dmul_exp:
	ld (FAC+7),a
	call dmd_prep
	call dclr8			; the product starts at 0
	ld hl,FARG
dmul_byte:
	push hl
	ld a,(hl)
	or a
	jr z,dmul_zero
	ld c,a				; the multiplier's bits, lowest first,
	scf				; with a 1 behind them that ends the
	rr c				; byte
dmul_bit:
	call c,dmul_add
	ld hl,FAC+6			; the product one place right, the
	call drr8			; carry of the addition going in
	ld a,c
	dec a
	jr z,dmul_next
	srl c
	jr dmul_bit
dmul_zero:
	ld a,8				; eight places right in one move
	ld hl,FACG
	call dshr
dmul_next:
	pop hl
	inc hl
	ld a,l
	cp (FARG+7) & 0xFF
	jr nz,dmul_byte
	jp dmd_tail
dmul_add:				; FAC..FAC+6 += DWORK, carry out
	ld de,FAC
	ld hl,DWORK
	ld b,7
	or a
	jp dadc8
	ENDM

DBL_PREP	MACRO
; dmd_prep: for dmul and ddiv: DSIGN the result's sign, both leading 1s
; explicit (FARG's top byte kept in DARGHI), the FAC's mantissa copied to
; DWORK with a 0 byte above it. Changes AF, BC, DE, HL.
dmd_prep:
	ld hl,FARG+6
	ld a,(hl)
	ld (DARGHI),a
	set 7,(hl)
	ld hl,FAC+6
	xor (hl)
	ld (DSIGN),a
	set 7,(hl)
	ld hl,FAC
	ld de,DWORK
	ld bc,7
	ldir
	xor a
	ld (de),a
	ret
	ENDM

; ---------------------------------------------------------------- divide

DBL_DIV	MACRO
; ddiv: FAC <- FAC / FARG, VALTYPE 8; FARG kept. ?DIVISION BY ZERO ERROR
; when FARG is 0. Restoring division of the mantissas (the remainder in
; DWORK) for 64 quotient bits, a byte at a time from the top; a remainder
; left over sets the sticky bit. Changes AF, BC, DE, HL.
ddiv:	ld a,(FARG+7)
	or a
	jp z,dzerr
	ld a,(FAC+7)
	or a
	jp z,dset8			; 0 / x
	ld hl,FARG+7			; exponent - 1: e1 - e2 + 128, 0..255
	sub (hl)
	jr c,ddiv_neg
	add a,128
	jp c,overr
	jr ddiv_exp
ddiv_neg:
	sub 128
	jp c,dzero
ddiv_exp:
	ld (FAC+7),a
	call dmd_prep
	ld hl,FAC+6			; where the quotient's bytes go
ddiv_byte:
	push hl
	ld c,1				; the 1 leaves C after eight bits
ddiv_bit:
	ld hl,FARG			; remainder - divisor
	ld de,DWORK
	ld b,7
	or a
	call dsbc8
	ld a,(de)
	sbc a,b
	ld (de),a
	jr nc,ddiv_q			; it fitted: no borrow, bit 1
	ld hl,FARG			; too small: put it back (this
	ld de,DWORK			; carries out: bit 0)
	ld b,7
	or a
	call dadc8
	ld a,(de)
	adc a,b
	ld (de),a
ddiv_q:	rl c				; the bit goes in inverted
	push af
	ld hl,DWORK			; the remainder doubled
	or a
	call drl8
	pop af
	jr nc,ddiv_bit
	pop hl
	ld a,c
	cpl
	ld (hl),a
	dec hl
	ld a,l
	cp (FACG-1) & 0xFF
	jr nz,ddiv_byte
	ld hl,DWORK			; what is left over: sticky
	ld b,8
	xor a
ddiv_rem:
	or (hl)
	inc hl
	djnz ddiv_rem
	jp z,dmd_tail
	ld hl,FACG
	set 0,(hl)
	jp dmd_tail
	ENDM

; ---------------------------------------------------------------- compare

DBL_CMP	MACRO
; dcmp: compare FAC with FARG. A = 0 when equal, 1 when FAC > FARG, 0xFF
; when FAC < FARG, flags as "or a" leaves them. The single parts decide
; unless they are equal; then the sign of the difference (same signs, so it
; cannot overflow). The FAC is used up. Changes BC, DE, HL.
dcmp:	ld hl,FARG+4
	call fp_ld_bcde_hl
	call fp_cmp
	ret nz
	call dsub
	jp fp_sign
	ENDM

; ---------------------------------------------------------------- in the evaluator

DBL_PUSHLO	MACRO
; ev_push_lo: for ev_push, whose left value is a double: its four low bytes
; onto the stack below what ev_push pushes next (ev_dbl takes them off).
; Keeps A, BC, HL; changes DE.
ev_push_lo:
	ex (sp),hl			; HL = the return, the text waits
	ex de,hl
	ld hl,(FAC+2)
	ex (sp),hl			; the high two wait, HL = the text
	push hl
	ld hl,(FAC)
	ex (sp),hl			; the low two on top, HL = the text
	ex de,hl
	push hl				; the return
	ex de,hl
	ret

	ENDM

DBL_EV	MACRO
; ev_dbl: from ev_apply when either side is a double: BCDE the left value
; (DE an integer when H = 2) of type H, the operator L (also in EVOP), the
; right value in the FAC; a double left value's low bytes wait under the
; text pointer on the stack. + - * / and the relations are worked out in
; double precision; ^ AND OR go back to ev_apply with both sides rounded to
; singles (the functions and powers work in single precision).
ev_dbl:	push hl
	push bc
	push de
	call fac_dbl			; the right side, as a double, into FARG
	call dfac_arg
	pop de
	pop bc
	pop hl
	ld a,h
	cp 2
	jr nz,evd_real
	ex de,hl			; the left side into the FAC
	call fp_from_int
	jr evd_widen
evd_real:
	call fp_ld_fac_bcde
	cp 8
	jr nz,evd_widen
	pop hl				; the return
	pop de				; the text
	pop bc
	ld (FAC),bc
	pop bc
	ld (FAC+2),bc
	push de
	push hl
	call dset8
	jp evd_op
evd_widen:
	call fp_sgl_to_dbl
	jp evd_op
	ENDM

DBL_EV_OP	MACRO
; evd_op: the operator EVOP of the FAC (the left side) and FARG, doubles.
evd_op:	ld a,(EVOP)
	or a
	jp m,evd_cmp
	jp z,dadd
	dec a
	jp z,dsub
	dec a
	jp z,dmul
	dec a
	jp z,ddiv
	call fp_dbl_to_sgl		; ^ AND OR: the left side as a single
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,FARG			; the right side
	call dld_fac_hl
	call fp_dbl_to_sgl
	pop de
	pop bc
	ld a,(EVOP)
	ld l,a
	ld h,4
	jp ev_apply
evd_cmp:
	call dcmp			; left against right
	jp ev_cmp_map
	ENDM

DBL_CONV	MACRO
; fac_conv_real: fac_conv to A = 4 or 8. fac_dbl: the FAC's value as a
; double (VALTYPE 8). Keep HL; use A, BC, DE.
fac_conv_real:
	cp 8
	jp nz,fac_sng
fac_dbl:
	ld a,(VALTYPE)
	cp 8
	ret z
	call fac_sng
	push hl
	call fp_sgl_to_dbl
	pop hl
	ret

; fac_sng_dbl: fac_sng of a double, or of a string (A = VALTYPE): ?TYPE
; MISMATCH ERROR.
fac_sng_dbl:
	cp 8
	jp nz,tmerr
	push hl
	call fp_dbl_to_sgl
	pop hl
	ret
	ENDM

DBL_NPV	MACRO
; num_parse_v: num_parse for a value going into a variable of type A (READ,
; INPUT): for a double variable every digit counts, as if it were marked #.
num_parse_v:
	cp 8
	jp nz,num_parse
	ld (DFORCE),a
	call num_parse
	ld a,0				; (the carry kept)
	ld (DFORCE),a
	ret
	ENDM

; ---------------------------------------------------------------- INT

DBL_INT	MACRO
; f_int_real: INT of a single or a double (A = VALTYPE). A double's
; mantissa is moved right until only the whole part is left (the fraction
; goes into the guard byte); a negative number with a fraction goes one
; further down; then it is normalised again. Changes AF, BC, DE, HL.
f_int_real:
	cp 8
	jp nz,fn_int
	ld a,(FAC+7)
	or a
	ret z
	sub 128+56
	ret nc				; 2^56 and up: whole
	neg				; the fraction's places, at most 56
	cp 57
	jr c,dint_f
	ld a,56
dint_f:	ld hl,FAC+6
	ld c,(hl)
	set 7,(hl)
	ld hl,FACG
	ld (hl),0
	push bc
	call dshr
	pop bc
	ld a,c
	ld (DSIGN),a
	ld a,128+56			; the whole number it now is
	ld (FAC+7),a
	ld a,(hl)			; the fraction
	ld (hl),0
	or a
	jr z,dint_n
	bit 7,c
	call nz,dinc7			; below 0: one further from 0
dint_n:	jp dnorm
	ENDM

; ---------------------------------------------------------------- reading

DBL_READ	MACRO
; np_dbl: called from num_parse where a number read the long way is about to
; be scaled as a single: HL after it, DE the exponent written, under the
; return address the start of its text, under that num_parse's return. It
; is a double when marked # (not when marked !), when read for a double
; variable (DFORCE = 8), when its exponent letter is D (not when it is E), or
; when it has more than seven significant digits (its first nine digits, as
; a whole number, are 10^7 or more). A double is read again from its first
; digit (DSTART): up to 16 significant digits as a whole number N, and
; N x 10^(the point's place + the exponent) worked out with one rounding up
; to 10^24; then straight back to num_parse with HL after the number.
; Otherwise it returns with HL and DE kept. Changes AF, BC.
np_dbl:	ld a,(hl)
	cp '#'
	jr z,npd_go
	cp '!'
	ret z
	ld a,(DFORCE)
	cp 8
	jr z,npd_go
	ld a,(DEXPL)
	cp 'E'
	ret z
	cp 'D'
	jr z,npd_go
	push hl
	push de
	ld hl,fpow10+24			; 10^7
	call fp_ld_bcde_hl
	call fp_cmp
	pop de
	pop hl
	ret m
npd_go:	xor a
	ld (DFORCE),a
	pop af				; not back to the single's scaling
	pop af				; (the text's start)
	push hl				; the end
	push de				; the exponent written
	call dzero			; N = 0
	ld hl,(DSTART)			; the first digit or the point
	ld de,0				; D: digits kept, E: the power of ten
	ld c,d				; C bit 0: point seen
npd_l:	ld a,(hl)
	inc hl
	cp '.'
	jr nz,npd_digit
	bit 0,c
	jr nz,npd_end			; a second point ends the number
	set 0,c
	jr npd_l
npd_digit:
	sub '0'
	cp 10
	jr nc,npd_end
	ld b,a
	ld a,d
	cp 16
	jr nc,npd_drop
	push hl
	push de
	push bc
	ld a,b
	call dmul10a			; N = N x 10 + the digit
	pop bc
	pop de
	pop hl
	ld a,d
	or b
	jr z,npd_frac			; leading zeros do not count
	inc d
npd_frac:
	bit 0,c
	jr z,npd_l
	dec e				; after the point: one power less
	jr npd_l
npd_drop:
	bit 0,c
	jr nz,npd_l
	inc e				; a whole digit not kept: one power more
	jr npd_l
npd_end:
	ld a,128+56			; N as a double
	ld (FAC+7),a
	xor a
	ld (DSIGN),a
	push de
	call dnorm
	pop de
	ld a,e				; the power: E + the exponent written
	ld l,a
	rla
	sbc a,a
	ld h,a
	pop de
	add hl,de
	ld a,l				; clamped to -128..127: beyond, the
	xor h				; number is out of range either way
	ld a,l
	jp p,npd_scale
	ld a,h
	xor 0x7F
npd_scale:
	call dscale10
	ld a,(FFLAGS)
	or a
	call m,fp_neg
	pop hl				; after the number
	or a
	ret
	ENDM

DBL_MUL10	MACRO
; dmul10a: the whole number in FAC..FAC+6 times 10 plus A (A below 10; it
; must fit). Changes AF, BC, DE, HL.
dmul10a:
	ld c,a
	ld de,FAC
	ld b,7
dm10_l:	ld a,(de)
	ld l,a
	ld h,0
	push de
	ld d,h
	ld e,l
	add hl,hl
	add hl,hl
	add hl,de
	add hl,hl
	pop de
	ld a,l
	add a,c
	ld (de),a
	ld a,h
	adc a,0
	ld c,a
	inc de
	djnz dm10_l
	ret
	ENDM

; ---------------------------------------------------------------- scaling

DBL_SCALE	MACRO
; dscale10: FAC <- FAC x 10^A (A signed, 0x80 meaning -128), in steps of at
; most 10^24; each step's power is made from 10 by taking it times 4 plus
; itself, times 2, which is exact, so up to 10^24 there is one rounding.
; Changes AF, BC, DE, HL.
dscale10:
	or a
	ret z
	ld hl,dmul
	jp p,dsc_pos
	neg
	ld hl,ddiv
dsc_pos:
	ld c,a				; C: the places left, HL: multiply or
dsc_l:	ld a,c				; divide
	or a
	ret z
	cp 25
	jr c,dsc_n
	ld a,24
dsc_n:	ld b,a				; B: this step's
	ld a,c
	sub b
	ld c,a
	push bc
	push hl
	ld hl,DSAVE			; the number aside, 10^B made
	call dst_fac_hl
	ld hl,10
	call dint_fac
	pop hl
	pop bc
	push bc
	push hl
dsc_pow:
	dec b
	jr z,dsc_go
	push bc
	call dfac_arg			; x 10: (x 4 + x) x 2
	ld hl,FAC+7
	inc (hl)
	inc (hl)
	call dadd
	ld hl,FAC+7
	inc (hl)
	pop bc
	jr dsc_pow
dsc_go:	call dfac_arg
	ld hl,DSAVE
	call dld_fac_hl
	pop hl
	push hl
	call jphl			; the number times or by the power
	pop hl
	pop bc
	jr dsc_l
	ENDM

; ---------------------------------------------------------------- writing

DBL_WRITE	MACRO
; dfmt: num_format for a double: up to 16 significant digits, rounded half
; up, laid out by the single's rules (nf_layout) but written out from .01
; up to 9999999999999999, otherwise d.dddddddddddddddD+nn. x is scaled by
; 10^(15-k), k the power of ten of its first digit (first estimated from
; the exponent, never too high, and raised when 17 digits come out), and
; the whole number nearest to it gives the digits. Out: HL = DBUF, the text.
; Changes AF, BC, DE and the FAC.
dfmt:	ld a,(FAC+7)
	or a
	jr nz,dfmt_nz
	ld hl,NUMBUF			; 0 prints as the integer 0
	ld d,a
	ld e,a
	jp nf_int
dfmt_nz:
	ld hl,DBUF
	ld (hl),' '
	ld a,(FAC+6)
	or a
	jp p,dfmt_pos
	ld (hl),'-'
	and 0x7F
	ld (FAC+6),a
dfmt_pos:
	ld hl,DX
	call dst_fac_hl
	call nf_kest			; k: (e - 129) x 77/256, or x 78/256
	bit 7,d				; below 1, rounded down
	jr z,dfmt_k
	add hl,de
dfmt_k:	ld a,h
	ld (FDEXP),a
dfmt_try:
	ld hl,DX
	call dld_fac_hl
	ld a,(FDEXP)
	neg
	add a,15
	call dscale10
	ld a,(FAC+7)			; as a whole number: 2^56 and up is
	sub 128+57			; too large
	jr nc,dfmt_up
	cpl				; 184 - e places right
	ld hl,FAC+6
	set 7,(hl)
	ld hl,FACG
	ld (hl),0
	call dshr
	ld a,(FACG)
	rla
	call c,dinc7			; rounded half up
	ld hl,DBUF+20			; 17 digits, the last first
	ld b,17
dfmt_dig:
	push bc
	push hl
	call ddiv10
	pop hl
	add a,'0'
	ld (hl),a
	dec hl
	pop bc
	djnz dfmt_dig
	ld a,(DBUF+4)
	cp '0'
	jr z,dfmt_lay
dfmt_up:
	ld hl,FDEXP			; 10^16 or more: one power higher
	inc (hl)
	jr dfmt_try
dfmt_lay:
	ld hl,DBUF+20			; B: the digits without trailing zeros
	ld b,16
dfmt_tz:
	ld a,(hl)
	cp '0'
	jr nz,dfmt_out
	dec hl
	djnz dfmt_tz
dfmt_out:
	ld hl,DBUF+1
	ld de,DBUF+5
	ld c,18
	call nf_layout
	ld hl,DBUF
	ret
	ENDM

DBL_DIV10	MACRO
; ddiv10: the whole number in FAC..FAC+6 divided by 10; A = the remainder.
; Changes AF, BC, HL.
ddiv10:	ld hl,FAC+6
	ld b,7
	xor a
dd10_byte:
	ld c,(hl)
	push bc
	ld b,8
dd10_bit:
	sla c
	rla
	cp 10
	jr c,dd10_0
	sub 10
	inc c
dd10_0:	djnz dd10_bit
	ld (hl),c
	pop bc
	dec hl
	djnz dd10_byte
	ret
	ENDM
