; Tallix BASIC: the numeric functions (square root, logarithm, exponential,
; trigonometry, power, random numbers) on the single-precision accumulator.
;
; Each takes its argument in the FAC as a single and leaves a single there.
; The square root is worked out bit by bit and is correctly rounded; the
; others reduce the argument to a small range and evaluate a polynomial
; whose coefficients were fitted for the least largest relative error over
; that range, accurate to about a unit in the last place. Work space: FARG
; (0x7927-0x792E) and FTMP; the stack for the rest.

; ---------------------------------------------------------------- helpers

; fpoly: FAC <- P(FAC) for the polynomial at HL: a count of coefficients,
; then the coefficients from the highest power down (Horner's rule).
; Keeps x in FARG+4. Changes AF, BC, DE, HL.
fpoly:	ld de,FARG+4
	push hl
	ex de,hl
	call fp_st_fac_hl
	pop hl
	ld a,(hl)
	inc hl
	call fp_ld_fac_hl
fpoly_l:
	dec a
	ret z
	push af
	push hl
	ld hl,FARG+4
	call fp_ld_bcde_hl
	call fp_mul
	pop hl
	call fp_ld_bcde_hl
	push hl
	call fp_add
	pop hl
	pop af
	jr fpoly_l

; fodd: FAC <- x * P(x^2) for the polynomial at HL (an odd function).
; Keeps x in FARG. Changes AF, BC, DE, HL.
fodd:	push hl
	ld hl,FARG
	call fp_st_fac_hl
	call fsquare
	pop hl
	call fpoly
	ld hl,FARG
	call fp_ld_bcde_hl
	jp fp_mul

; fsquare: FAC <- FAC * FAC.
fsquare:
	call fp_ld_bcde_fac
	jp fp_mul

; fsub_n: FAC <- FAC - n * (the constant at HL), n kept at FTMP: a step of
; an argument reduction where n * constant is exact or nearly so.
fsub_n:	call fp_ld_bcde_fac
	push bc
	push de
	call fp_ld_bcde_hl
	ld hl,FTMP
	call fp_ld_fac_hl
	call fp_mul
	pop de
	pop bc
	jp fp_sub

; ---------------------------------------------------------------- SQR

; fn_sqr: FAC <- the square root of FAC; ?FUNCTION CODE ERROR below 0.
; With the mantissa M (24 bits) and an even exponent the root of M x 2^32,
; with an odd one of M x 2^31, is found bit by bit: 28 bits of it, the top
; 24 the result's mantissa and the rest with the remainder for rounding.
; The radicand's bits come from FARG two at a time; R (DE HL) is the
; remainder and FTMP holds 4 x the root so far, so that the trial
; subtraction of 4 x root + 1 is R - FTMP with the carry set.
; Changes AF, BC, DE, HL.
fn_sqr:
	PACE PC_SQR
	call fp_sign
	ret z
	jp m,fcerr
	ld a,(FACEXP)			; the root's exponent: (e + 1) / 2 + 64
	ld c,a
	add a,1
	rra
	add a,64
	ld (FACEXP),a
	ld hl,(FACLO)
	ld a,(FACHI)
	or 0x80
	ld b,0
	bit 0,c
	jr z,fsq_even
	srl a				; odd exponent: half the radicand
	rr h
	rr l
	rr b
fsq_even:
	ld (FARG),a			; the radicand's bits, highest first
	ld a,h
	ld (FARG+1),a
	ld a,l
	ld (FARG+2),a
	ld a,b
	ld (FARG+3),a
	xor a
	ld (FARG+4),a
	ld (FARG+5),a
	ld (FARG+6),a
	ld h,a
	ld l,a
	ld (FTMP),hl
	ld (FTMP+2),hl
	ld d,a
	ld e,a
	ld bc,FARG
fsq_byte:
	ld a,(bc)
	inc bc
	push bc
	ld b,4
fsq_pair:
	add a,a				; R = 4R + the next two bits
	adc hl,hl
	ex de,hl
	adc hl,hl
	ex de,hl
	add a,a
	adc hl,hl
	ex de,hl
	adc hl,hl
	ex de,hl
	push af
	push bc
	ld bc,(FTMP)			; R - (4 x root + 1)
	scf
	sbc hl,bc
	ex de,hl
	ld bc,(FTMP+2)
	sbc hl,bc
	ex de,hl
	jr nc,fsq_one
	ld bc,(FTMP)			; did not fit: put it back
	scf
	adc hl,bc
	ex de,hl
	ld bc,(FTMP+2)
	adc hl,bc
	ex de,hl
	xor a				; root bit 0
	jr fsq_upd
fsq_one:
	ld a,4				; root bit 1
fsq_upd:
	push hl				; 4 x root <- 2 x (4 x root) + 4 x bit
	ld hl,(FTMP)
	add hl,hl
	ld (FTMP),hl
	ld hl,(FTMP+2)
	adc hl,hl
	ld (FTMP+2),hl
	ld hl,FTMP
	or (hl)
	ld (hl),a
	pop hl
	pop bc
	pop af
	djnz fsq_pair
	pop bc
	ld a,c
	cp (FARG+7) & 0xFF
	jr nz,fsq_byte
	ld a,h				; a remainder: sticky
	or l
	or d
	or e
	push af
	ld hl,(FTMP)			; 16 x root: mantissa and 4 more bits
	ld de,(FTMP+2)
	add hl,hl
	ex de,hl
	adc hl,hl
	ex de,hl
	add hl,hl
	ex de,hl
	adc hl,hl
	ex de,hl
	ld c,d
	ld d,e
	ld e,h
	ld b,l
	pop af
	jr z,fsq_exact
	set 0,b
fsq_exact:
	xor a
	ld (FSIGN),a
	jp fnorm

; ---------------------------------------------------------------- LOG EXP

; fn_log: FAC <- the natural logarithm of FAC; ?FUNCTION CODE ERROR for 0
; and below. x = m x 2^E with sqrt(1/2) <= m < sqrt(2); ln x = E ln 2 +
; ln m, and ln m = 2 atanh t = t P(t^2) with t = (m - 1) / (m + 1),
; |t| <= 0.1716. Changes AF, BC, DE, HL.
fn_log:
	PACE PC_FN
	call fp_sign
	jp m,fcerr
	jp z,fcerr
	ld a,(FACEXP)
	sub 128
	ld l,a
	rla
	sbc a,a
	ld h,a
	push hl				; E
	ld a,128
	ld (FACEXP),a			; m in [1/2, 1)
	ld hl,fc_sqrth
	call fp_ld_bcde_hl
	call fp_cmp
	jp p,flog_m
	ld hl,FACEXP			; below sqrt(1/2): m x 2, E - 1
	inc (hl)
	pop hl
	dec hl
	push hl
flog_m:	ld hl,fc_mone
	call fadd_hl			; m - 1 (exact)
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,fc_two
	call fadd_hl			; m + 1
	pop de
	pop bc
	call fp_div			; t
	ld hl,flog_poly
	call fodd
	pop hl
	ld a,h
	or l
	ret z
	call fp_ld_bcde_fac
	push bc
	push de
	call fp_from_int
	ld hl,fc_ln2
	call fmul_hl
	pop de
	pop bc
	jp fp_add

; fn_exp: FAC <- e to the power FAC; ?OVERFLOW ERROR above about 88.7,
; 0 below about -88.7. e^x = 2^n e^r with n the nearest whole number to
; x / ln 2 and r = x - n ln 2, |r| <= 0.347, taken off in two steps (ln 2
; split into a short part whose multiples are exact and the rest).
; Changes AF, BC, DE, HL.
fn_exp:
	PACE PC_FN
	ld a,(FACEXP)
	cp 128+8
	jr c,fexp_in			; |x| < 128
	ld a,(FACHI)
	or a
	jp p,overr
	jp fp_zero
fexp_in:
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,fc_log2e
	call fmul_hl
	ld hl,fc_half
	call fadd_hl
	call fn_int			; n
	ld hl,FTMP
	call fp_st_fac_hl
	call fth_single			; HL = n
	pop de
	pop bc
	push hl
	call fp_ld_fac_bcde
	ld hl,fc_ln2hi
	call fsub_n
	ld hl,fc_ln2lo
	call fsub_n
	ld hl,fexp_poly
	call fpoly			; e^r, 0.7 to 1.42
	pop hl
	ld a,(FACEXP)			; times 2^n
	ld e,a
	ld d,0
	add hl,de
	ld a,h
	or a
	jr nz,fexp_out
	or l
	jp z,fp_zero
	ld (FACEXP),a
	ret
fexp_out:
	jp p,overr
	jp fp_zero

; ---------------------------------------------------------------- SIN COS TAN

; ftrig_red: FAC = x reduced to r = x - n pi/2, |r| <= pi/4, n the nearest
; whole number to x 2/pi; pi/2 is taken off in three parts, the first two
; short enough that their multiples are exact for |x| below about 6000.
; Out: FAC = r, A = n mod 4. Changes AF, BC, DE, HL.
ftrig_red:
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,fc_2opi
	call fmul_hl
	ld hl,fc_half
	call fadd_hl
	call fn_int
	ld a,(FACEXP)
	or a
	jr z,ftr_small			; n = 0: r = x
	ld hl,FTMP
	call fp_st_fac_hl
	call fint_mag			; E: the low bits of |n|
	ld a,e
	jr nc,ftr_q
	xor a				; (n past 2^24: even anyway)
ftr_q:	ld hl,FACHI
	bit 7,(hl)
	jr z,ftr_qp
	neg
ftr_qp:	and 3
	pop de
	pop bc
	push af
	call fp_ld_fac_bcde
	ld hl,fc_pio2a
	call fsub_n
	ld hl,fc_pio2b
	call fsub_n
	ld hl,fc_pio2c
	call fsub_n
	pop af
	ret
ftr_small:
	pop de
	pop bc
	call fp_ld_fac_bcde
	xor a
	ret

; fn_sin, fn_cos: FAC <- the sine or cosine of FAC (radians). With x =
; n pi/2 + r, sin x is sin r, cos r, -sin r, -cos r as n mod 4 is 0..3, and
; cos x = sin(x + pi/2). Changes AF, BC, DE, HL.
fn_cos:
	PACE PC_FN
	call ftrig_red
	inc a
	jr fsin_q
fn_sin:
	PACE PC_FN
	call ftrig_red
fsin_q:	push af
	rra
	jr c,fsin_c
	call fsinpoly
	jr fsin_s
fsin_c:	call fcospoly
fsin_s:	pop af
	and 2
	ret z
	jp fp_neg

fsinpoly:
	ld hl,fsin_poly
	jp fodd
fcospoly:
	call fsquare
	ld hl,fcos_poly
	jp fpoly

; fn_tan: FAC <- the tangent of FAC (radians): sin r / cos r for even n,
; -cos r / sin r for odd n. Changes AF, BC, DE, HL.
fn_tan:
	PACE PC_FN
	call ftrig_red
	push af
	ld hl,FTMP
	call fp_st_fac_hl
	call fcospoly
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,FTMP
	call fp_ld_fac_hl
	call fsinpoly
	pop de
	pop bc
	pop af
	rra
	jr c,ftan_odd
	call fswap
	jp fp_div
ftan_odd:
	call fp_div
	jp fp_neg

; ---------------------------------------------------------------- ATN

; fn_atn: FAC <- the angle (radians) whose tangent is FAC. atan(-x) =
; -atan x; above 1, atan x = pi/2 - atan(1/x); above tan(pi/12),
; atan x = pi/6 + atan t with t = (x sqrt 3 - 1) / (x + sqrt 3); then
; atan t = t P(t^2) for |t| <= tan(pi/12). Changes AF, BC, DE, HL.
fn_atn:
	PACE PC_FN
	ld hl,FACHI
	ld a,(hl)
	push af				; the sign
	res 7,(hl)
	ld hl,fc_one
	call fp_ld_bcde_hl
	call fp_cmp
	push af				; 1: above 1
	dec a
	call z,fp_div			; 1 / x
	ld hl,fc_tan15
	call fp_ld_bcde_hl
	call fp_cmp
	push af				; 1: above tan(pi/12)
	dec a
	jr nz,fatn_core
	ld hl,FTMP
	call fp_st_fac_hl
	ld hl,fc_sqrt3
	call fmul_hl
	ld hl,fc_mone
	call fadd_hl			; x sqrt 3 - 1
	call fp_ld_bcde_fac
	push bc
	push de
	ld hl,FTMP
	call fp_ld_fac_hl
	ld hl,fc_sqrt3
	call fadd_hl			; x + sqrt 3
	pop de
	pop bc
	call fp_div
fatn_core:
	ld hl,fatn_poly
	call fodd
	pop af
	dec a
	ld hl,fc_pi6
	call z,fadd_hl
	pop af
	dec a
	jr nz,fatn_sign
	ld hl,fc_pio2
	call fp_ld_bcde_hl
	call fp_sub			; pi/2 - a
fatn_sign:
	pop af
	or a
	ret p
	jp fp_neg

; ---------------------------------------------------------------- power

; fp_pow: FAC <- BCDE ^ FAC, VALTYPE = 4. x^0 = 1; 0^y = 0 for y > 0 and
; ?DIVISION BY ZERO ERROR for y < 0. A whole power below 32768 is worked
; out by squaring and multiplying (exact where the numbers allow: 2^10,
; 10^6, K^2), a negative one as 1 / x^|y| (so a result below 2^-127 whose
; x^|y| is past the largest number gives ?OVERFLOW ERROR); any other power
; as e^(y ln |x|), for x < 0 only with whole y (?FUNCTION CODE ERROR
; otherwise), negative for odd y. Changes AF, BC, DE, HL.
fp_pow:	ld a,4
	ld (VALTYPE),a
	ld a,(FACEXP)
	or a
	jr nz,fpw_y
	ld hl,fc_one
	jp fp_ld_fac_hl
fpw_y:	ld a,b
	or a
	jr nz,fpw_x
	ld a,(FACHI)
	or a
	jp m,dzerr
	jp fp_zero
fpw_x:	push bc
	push de				; x
	call fint_mag			; y: whole part, fraction in B
	jr c,fpw_even			; 2^24 or more: whole and even
	ld a,b
	or a
	jr nz,fpw_frac
	ld a,c
	or a
	jr nz,fpw_whole
	bit 7,d
	jr z,fpw_int
fpw_whole:				; whole but too large to multiply out
	ld a,e
	rrca				; bit 7: odd
	jr fpw_gen
fpw_even:
	xor a
	jr fpw_gen
fpw_frac:
	pop de
	pop bc
	push bc
	push de
	bit 7,c
	jp nz,fcerr			; a fractional power of a negative
	xor a
fpw_gen:
	pop de
	pop bc
	and c
	and 0x80			; x < 0 and y odd: negative result
	push af
	res 7,c
	ld hl,FTMP
	call fp_st_fac_hl		; y
	call fp_ld_fac_bcde
	call fn_log
	ld hl,FTMP
	call fmul_hl
	call fn_exp
	pop af
	or a
	ret z
	jp fp_neg
fpw_int:				; DE = |y|, 1..32767
	PACE PC_POWINT
	ld a,(FACHI)			; y's sign
	ex de,hl
	pop de
	pop bc				; x
	push af
	call fp_ld_fac_bcde
	push hl
	ld hl,FARG
	call fp_st_fac_hl		; the base, for the multiplications
	pop hl
	ld b,16
fpw_top:				; find the power's highest 1
	dec b
	add hl,hl
	jr nc,fpw_top
fpw_l:	ld a,b
	or a
	jr z,fpw_done
	push bc
	push hl
	call fsquare
	pop hl
	add hl,hl
	push hl
	jr nc,fpw_nomul
	ld hl,FARG
	call fmul_hl
fpw_nomul:
	pop hl
	pop bc
	dec b
	jr fpw_l
fpw_done:
	pop af
	or a
	ret p
	ld a,(FACEXP)			; a negative power: 1 / x^|y|, which
	or a				; is too large when x^|y| fell to 0
	jp z,overr
	ld hl,fc_one
	call fp_ld_bcde_hl
	jp fp_div

; ---------------------------------------------------------------- RND

; fn_rnd: RND(0): FAC <- a random number, 0 < x < 1. RND(n), n >= 1:
; FAC <- a random whole number 1..INT(n). ?FUNCTION CODE ERROR below 0.
; Changes AF, BC, DE, HL.
fn_rnd:
	PACE PC_RND
	call fn_int
	call fp_sign
	jp m,fcerr
	push af
	call fp_ld_bcde_fac
	push bc
	push de
	call frnd01
	pop de
	pop bc
	pop af
	ret z
	call fp_mul			; below n by at least a unit of n's
	call fn_int			; last place, so INT of it stays below n
	ld hl,fc_one
	jp fadd_hl

; frnd01: FAC <- the next random number 0 < x < 1 from the top bits of the
; seed (the lowest mantissa bit left 0, which keeps x * n below n).
frnd01:	call frnd_next
	ld hl,(FRND+2)
	ld a,(FRND+1)
	and 0xFE
	ld e,a
	ld d,l
	ld c,h
	or d
	or c
	jr z,frnd01
	ld b,0
	ld a,128
	ld (FACEXP),a
	xor a
	ld (FSIGN),a
	jp fnorm

; frnd_next: the seed (32 bits at FRND) <- seed x 69069 + an odd number
; taken from the refresh register, so that the sequence depends on when
; programs ask. 69069 = 1 + 4 + 8 + 64 + 128 + 256 + 1024 + 2048 + 65536:
; the seed shifted by each of those gaps is added in turn.
frnd_next:
	ld hl,(FRND)
	ld de,(FRND+2)
	ld bc,frnd_gaps
frn_l:	ld a,(bc)
	or a
	jr z,frn_inc
	inc bc
frn_sh:	add hl,hl
	ex de,hl
	adc hl,hl
	ex de,hl
	dec a
	jr nz,frn_sh
	ld a,(FRND)
	add a,l
	ld (FRND),a
	ld a,(FRND+1)
	adc a,h
	ld (FRND+1),a
	ld a,(FRND+2)
	adc a,e
	ld (FRND+2),a
	ld a,(FRND+3)
	adc a,d
	ld (FRND+3),a
	jr frn_l
frn_inc:
	ld a,r
	scf
	adc a,a
	ld hl,FRND
	add a,(hl)
	ld (hl),a
	ld b,3
frn_c:	inc hl
	ld a,(hl)
	adc a,0
	ld (hl),a
	djnz frn_c
	ret

frnd_gaps:
	db 2,1,3,1,1,2,1,5,0

; ---------------------------------------------------------------- constants

fc_one:	db 0x00,0x00,0x00,0x81		; 1
fc_mone:
	db 0x00,0x00,0x80,0x81		; -1
fc_two:	db 0x00,0x00,0x00,0x82		; 2
fc_half:
	db 0x00,0x00,0x00,0x80		; 0.5
fc_sqrth:
	db 0xF3,0x04,0x35,0x80		; sqrt(1/2)
fc_ln2:	db 0x18,0x72,0x31,0x80		; ln 2
fc_log2e:
	db 0x3B,0xAA,0x38,0x81		; 1 / ln 2
fc_ln2hi:
	db 0x00,0x70,0x31,0x80		; ln 2 to 12 bits: 0.693115234
fc_ln2lo:
	db 0xF4,0xFD,0x05,0x72		; the rest: 3.19461849e-05
fc_2opi:
	db 0x83,0xF9,0x22,0x80		; 2 / pi
fc_pio2a:
	db 0x00,0x00,0x49,0x81		; pi/2 to 8 bits: 1.5703125
fc_pio2b:
	db 0x00,0xB0,0x7D,0x75		; the next 12 bits: 4.83870506e-04
fc_pio2c:
	db 0x2E,0xBD,0xBB,0x68		; the rest: -4.371139e-08
fc_sqrt3:
	db 0xD7,0xB3,0x5D,0x81		; sqrt 3
fc_tan15:
	db 0xA3,0x30,0x09,0x7F		; tan(pi/12) = 2 - sqrt 3
fc_pi6:	db 0x92,0x0A,0x06,0x80		; pi/6
fc_pio2:
	db 0xDB,0x0F,0x49,0x81		; pi/2

; ln m = t P(t^2), |t| <= 0.1716 (relative error 7e-10)
flog_poly:
	db 4
	db 0x26,0x38,0x19,0x7F		; 0.299256507
	db 0xC3,0xAB,0x4C,0x7F		; 0.399747949
	db 0xC4,0xAA,0x2A,0x80		; 0.66666816
	db 0x00,0x00,0x00,0x82		; 2
; e^r, |r| <= ln 2 / 2 (relative error 2e-9)
fexp_poly:
	db 7
	db 0xC0,0x5C,0x35,0x77		; 0.00138368461
	db 0x86,0x36,0x09,0x7A		; 0.0083748158
	db 0x4D,0xAC,0x2A,0x7C		; 0.0416682256
	db 0x05,0xAA,0x2A,0x7E		; 0.166664202
	db 0xFD,0xFF,0x7F,0x7F		; 0.499999921
	db 0x00,0x00,0x00,0x81		; 1.00000004
	db 0x00,0x00,0x00,0x81		; 1
; sin r = r P(r^2), |r| <= pi/4 (relative error 3e-9)
fsin_poly:
	db 4
	db 0xCE,0x7D,0xCC,0x74		; -0.00019501822
	db 0x03,0x83,0x08,0x7A		; 0.00833201645
	db 0xA0,0xAA,0xAA,0x7E		; -0.166666502
	db 0x00,0x00,0x00,0x81		; 0.999999997
; cos r = P(r^2), |r| <= pi/4 (relative error 6e-11)
fcos_poly:
	db 5
	db 0xEE,0x73,0x4C,0x71		; 2.43726792e-05
	db 0x76,0x03,0xB6,0x77		; -0.00138865291
	db 0x9C,0xAA,0x2A,0x7C		; 0.0416666132
	db 0x00,0x00,0x80,0x80		; -0.499999996
	db 0x00,0x00,0x00,0x81		; 1
; atan t = t P(t^2), |t| <= tan(pi/12) (relative error 2e-8)
fatn_poly:
	db 4
	db 0x64,0x35,0x83,0x7E		; -0.128133363
	db 0x50,0x24,0x4C,0x7E		; 0.199357272
	db 0x79,0xA9,0xAA,0x7F		; -0.333324235
	db 0x00,0x00,0x00,0x81		; 0.99999998
