; Tallix BASIC: numbers as text, both ways. num_parse reads a number as it
; is typed (in a program line, at INPUT, in DATA) into the FAC; num_format
; writes the FAC as PRINT shows it. Included from float.asm.

; fscale10: FAC <- FAC x 10^A for A = -63..63. fscale10x: the same for a
; FAC whose mantissa goes on for one more byte at FEXT (a number being read
; with more digits than 24 bits hold). The power 10^|A| is made first (up
; to 10^10 it is exact) and the FAC multiplied or divided by it once, so up
; to 10^10 the result is rounded only once; 10^32 comes off first when |A|
; is 32 or more, which keeps the power and everything on the way in range.
; Changes AF, BC, DE, HL.
fscale10:
	ld hl,FEXT
	ld (hl),0
fscale10x:
	or a
	jp z,fround_ext
	ld b,a				; B: the power's sign
	jp p,fsc_pos
	neg
fsc_pos:
	cp 32
	jr c,fsc_small
	sub 32
	push bc
	push af
	call fround_ext
	pop af
	pop bc
	push bc
	push af
	ld hl,fpow10_32
	bit 7,b
	jr z,fsc_up32
	call fp_ld_bcde_hl
	call fswap
	call fp_div
	jr fsc_32done
fsc_up32:
	call fmul_hl
fsc_32done:
	ld hl,FEXT
	ld (hl),0
	pop af
	pop bc
	or a
	ret z
fsc_small:				; A = 1..31
	ld c,a
	ld a,(FACEXP)
	or a
	ret z				; 0 stays 0
	ld a,c
	push bc
	push af
	ld hl,FEXT			; the number, with its extra byte,
	ld de,FARG			; to one side
	ld bc,5
	ldir
	pop af
	call fpow_fac			; the power, in the FAC
	pop af				; the sign
	or a
	jp m,fsc_div
	call fp_ld_bcde_fac		; number x power
	push bc
	push de
	ld hl,FARG
	ld de,FEXT
	ld bc,5
	ldir
	pop de
	pop bc
	jp fmul_ext
fsc_div:
	ld hl,FARG			; number / power
	ld a,(hl)
	ld (FSTICKY),a
	inc hl
	call fp_ld_bcde_hl
	jp fdiv_ext

; fpow_fac: FAC <- 10^A for A = 1..31: from the table up to 10^10 (all
; exact), past that as 10^10 times 10^10 ... times the rest.
; Changes AF, BC, DE, HL.
fpow_fac:
	cp 11
	jr c,fpow_one
	sub 10
	push af
	ld a,10
	call fpow_one
fpow_more:
	pop af
	cp 11
	jr c,fpow_last
	sub 10
	push af
	ld hl,fpow10+36
	call fmul_hl
	jr fpow_more
fpow_last:
	call fpow_addr
	jp fmul_hl
fpow_one:
	call fpow_addr
	jp fp_ld_fac_hl
fpow_addr:				; HL = the table entry of 10^A
	dec a
	add a,a
	add a,a
	ld e,a
	ld d,0
	ld hl,fpow10
	add hl,de
	ret

fpow10:
	db 0x00,0x00,0x20,0x84		; 10^1
	db 0x00,0x00,0x48,0x87		; 10^2
	db 0x00,0x00,0x7A,0x8A		; 10^3
	db 0x00,0x40,0x1C,0x8E		; 10^4
	db 0x00,0x50,0x43,0x91		; 10^5
	db 0x00,0x24,0x74,0x94		; 10^6
	db 0x80,0x96,0x18,0x98		; 10^7
	db 0x20,0xBC,0x3E,0x9B		; 10^8
	db 0x28,0x6B,0x6E,0x9E		; 10^9
	db 0xF9,0x02,0x15,0xA2		; 10^10
fpow10_32:
	db 0xAE,0xC5,0x1D,0xEB		; 10^32 (rounded)

; ---------------------------------------------------------------- reading

; num_parse: read the number at HL: an optional sign (+ or -, for INPUT,
; VAL and DATA), digits with at most one point, then optionally E or D (a
; double's exponent, as the machine writes 3D3), a sign (+ or -, or their
; tokens 0xCD and 0xCE as a program line holds them) and digits, then
; optionally a type sign: % makes it an integer, ! a single, # a double. A
; whole number in -32768..32767 without point or exponent comes back as an
; integer (VALTYPE 2, value at 0x7921/22). A double (VALTYPE 8, see np_dbl)
; is one marked #, one with a D exponent, or one with more than seven
; significant digits and no E exponent or !. Anything else is a single
; (VALTYPE 4), rounded to nearest from its first nine digits. An exponent
; letter with no digits after it is not part of the number. Too large a
; number gives ?OVERFLOW ERROR (so does 32768%); too small a one is 0.
; Out: HL after the number, carry clear; or, when HL holds no number,
; carry set and HL unchanged. Changes AF, BC, DE.
num_parse:
	PACE PC_NUM
	call np_body
	ret c
	ld a,(hl)
	cp '%'
	jr z,np_isint
	cp '!'
	jr z,np_issng
	cp '#'
	jr z,np_isdbl
	or a
	ret
np_isint:
	ld a,2
	jr np_typed
np_isdbl:
	ld a,8
	jr np_typed
np_issng:
	ld a,4
np_typed:
	inc hl
	call fac_conv
	or a
	ret

np_body:
	push hl				; where the text starts
	xor a
	ld (FFLAGS),a
	ld a,(hl)
	cp '-'
	jr nz,np_plus
	ld a,0x80
	ld (FFLAGS),a
	jr np_signed
np_plus:
	cp '+'
	jr nz,np_first
np_signed:
	inc hl
	ld a,(hl)
np_first:
	cp '.'
	jr z,np_dot1
	sub '0'
	cp 10
	jr nc,np_none
	push hl				; the first digit, for the long way
	ex de,hl			; the short way: a whole number in HL,
	ld h,0				; the text at DE
	ld l,a
np_int:	inc de
	ld a,(de)
	sub '0'
	cp 10
	jr nc,np_int_end
	ld c,a
	ld a,h
	cp 0x0D
	jr nc,np_long			; 3328 or more: too long for HL
	ld b,h				; x 10 + the digit
	ld a,l
	add hl,hl
	add hl,hl
	add a,l
	ld l,a
	ld a,b
	adc a,h
	ld h,a
	add hl,hl
	ld b,0
	add hl,bc
	jr np_int
np_int_end:
	ex de,hl
	cp '.'-'0'
	jr z,np_long
	cp 'E'-'0'
	jr z,np_long
	cp 'D'-'0'
	jr z,np_long
	ld a,(FFLAGS)
	or a
	jp m,np_int_neg
	bit 7,d
	jr nz,np_long			; 32768 and up: a single
np_int_ok:
	ld (FACLO),de
	ld a,2
	ld (VALTYPE),a
	pop af
	pop af
	or a
	ret
np_int_neg:
	ex de,hl
	call fneg_hl
	ex de,hl
	ld a,d
	or e
	jr z,np_int_ok
	bit 7,d
	jr nz,np_int_ok
	jr np_long			; below -32768
np_none:
	pop hl
	scf
	ret
np_dot1:				; a point must have a digit after it
	inc hl
	ld a,(hl)
	dec hl
	sub '0'
	cp 10
	jr nc,np_none
	push hl

; The long way: up to nine digits into B C D E as a whole number, and in
; FDEXP the power of ten it has to be scaled by.
np_long:
	pop hl				; back to the first digit
	ld (DSTART),hl			; (np_dbl reads it again from there)
	ld bc,0
	ld d,b
	ld e,c
	xor a
	ld (FDEXP),a
	ld (DEXPL),a			; no exponent letter yet
np_digit:
	ld a,(hl)
	cp '.'
	jr z,np_point
	sub '0'
	cp 10
	jr nc,np_mant_end
	inc hl
	push hl
	ld l,a
	ld a,b
	cp 0x19
	jr nc,np_drop			; nine digits are plenty
	call fmul10add
	ld a,(FFLAGS)
	rra
	jr nc,np_digit_next
	ld hl,FDEXP			; a fraction digit: one power less
	dec (hl)
	jp po,np_digit_next
	inc (hl)			; (no further than -128)
	jr np_digit_next
np_drop:
	ld a,(FFLAGS)
	rra
	jr c,np_digit_next
	ld hl,FDEXP			; a whole digit not kept: one power more
	inc (hl)
	jp po,np_digit_next
	dec (hl)
np_digit_next:
	pop hl
	jr np_digit
np_point:
	ld a,(FFLAGS)
	rra
	jr c,np_mant_end		; a second point ends the number
	rla
	or 1
	ld (FFLAGS),a
	inc hl
	jr np_digit
np_mant_end:
	push hl
	ld a,b				; B C D E into the FAC, top bit first,
	or c				; with the lowest byte at FEXT
	or d
	or e
	jr nz,np_nonzero
	call fp_zero
	jr np_mant_done
np_nonzero:
	ld l,128+32
np_nbyte:
	ld a,b
	or a
	jr nz,np_nbit
	ld b,c
	ld c,d
	ld d,e
	ld e,a
	ld a,l
	sub 8
	ld l,a
	jr np_nbyte
np_nbit:
	bit 7,b
	jr nz,np_nok
	sla e
	rl d
	rl c
	rl b
	dec l
	jr np_nbit
np_nok:	ld a,e
	ld (FEXT),a
	ld a,l
	ld (FACEXP),a
	res 7,b
	ld a,b
	ld (FACHI),a
	ld h,c
	ld l,d
	ld (FACLO),hl
np_mant_done:
	pop hl
	ld de,0
	ld a,(hl)
	cp 'E'
	jr z,np_exp
	cp 'D'
	jr nz,np_scale
np_exp:	push hl				; in case no digits follow the E
	inc hl
	ld c,0				; the exponent's sign
	ld a,(hl)
	cp '+'
	jr z,np_esign
	cp 0xCD				; + as a token
	jr z,np_esign
	cp '-'
	jr z,np_eminus
	cp 0xCE				; - as a token
	jr nz,np_edigit
np_eminus:
	dec c
np_esign:
	inc hl
	ld a,(hl)
np_edigit:
	sub '0'
	cp 10
	jr nc,np_noexp
	pop de				; where the letter is
	ld b,a
	ld a,(de)
	ld (DEXPL),a			; E or D: it is part of the number
	ld a,b
	ld b,0
np_eloop:
	ld e,a
	ld a,b
	cp 10
	ld a,100			; three digits: out of range anyway
	jr nc,np_esat
	ld a,b
	add a,a
	add a,a
	add a,b
	add a,a
	add a,e
np_esat:
	ld b,a
	inc hl
	ld a,(hl)
	sub '0'
	cp 10
	jr c,np_eloop
	ld a,b
	xor c
	sub c				; negated for E-
	ld e,a
	rla
	sbc a,a
	ld d,a
	jr np_scale
np_noexp:
	pop hl
np_scale:				; DE = exponent written, HL after it
	call np_dbl			; (a double goes its own way)
	push hl
	ld a,(FDEXP)
	ld l,a
	rla
	sbc a,a
	ld h,a
	add hl,de
	ld a,l				; clamped to -63..63: any number past
	inc h				; that is out of range either way
	jr z,np_sc_neg
	cp 64
	jr c,np_sc_ok
	ld a,63
	jr np_sc_ok
np_sc_neg:
	cp 0xC1
	jr nc,np_sc_ok
	ld a,0xC1
np_sc_ok:
	call fscale10x
	ld a,(FFLAGS)
	or a
	call m,fp_neg
	ld a,4
	ld (VALTYPE),a
	pop hl
	pop af
	or a
	ret

; fmul10add: B C D E <- B C D E x 10 + L (B below 0x19, so it fits).
; Changes AF, HL.
fmul10add:
	push hl
	sla e
	rl d
	rl c
	rl b
	push bc
	push de
	sla e
	rl d
	rl c
	rl b
	sla e
	rl d
	rl c
	rl b
	pop hl
	add hl,de
	ex de,hl
	pop hl
	adc hl,bc
	ld b,h
	ld c,l
	pop hl
	ld h,0
	add hl,de
	ex de,hl
	ret nc
	inc bc
	ret

; ---------------------------------------------------------------- writing

; num_format: the FAC (integer, single or double, by VALTYPE) as PRINT shows
; it, zero-terminated at NUMBUF (0x7930): a space before a positive number
; or 0, a minus sign before a negative one; up to six significant digits,
; rounded; no 0 before the point and no trailing zeros after it; written out
; for 0.01 <= |x| < 999999.5, otherwise as d.ddddd E+nn (" 1E+06",
; " 1.23457E+08", " 1E-03"). A double has up to sixteen digits (dfmt; its
; text is at DBUF). Out: HL = the text. Changes AF, BC, DE and the FAC (a
; single is left scaled).
num_format:
	PACE PC_NUMTEXT
	ld a,(VALTYPE)
	cp 8
	jp z,dfmt
	ld hl,NUMBUF
	ld a,(VALTYPE)
	cp 4
	ld de,(FACLO)
	jp c,nf_int
	ld a,(FACEXP)
	or a
	ld de,0
	jp z,nf_int			; 0 prints as the integer 0
	ld a,(FACHI)
	ld (hl),' '
	or a
	jp p,nf_pos
	ld (hl),'-'
	and 0x7F
	ld (FACHI),a
nf_pos:	inc hl
	push hl
	call nf_kest			; the decimal exponent, at most one
	ld a,h				; too small: floor((e-129) x 77/256)
	ld (FDEXP),a
	neg
	add a,5				; scaled to six digits before the point
	call fscale10
nf_high:
	ld hl,fc_999999h
	call fp_ld_bcde_hl
	call fp_cmp
	jp m,nf_low
	ld hl,FDEXP
	inc (hl)
	ld a,-1
	call fscale10
	jr nf_high
nf_low:	ld hl,fc_99999h
	call fp_ld_bcde_hl
	call fp_cmp
	jp p,nf_round
	ld hl,FDEXP
	dec (hl)
	ld a,1
	call fscale10
	jr nf_low
nf_round:				; 99999.5 <= x < 999999.5: round to whole
	call fint_mag
	bit 7,b
	jr z,nf_digits
	inc e
	jr nz,nf_digits
	inc d
	jr nz,nf_digits
	inc c
nf_digits:
	ld hl,NUMBUF+12
	call fdigits
	ld hl,NUMBUF+17			; B = the digits left without the
	ld b,6				; trailing zeros (the first is not 0)
nf_tz:	ld a,(hl)
	cp '0'
	jr nz,nf_tz_end
	dec hl
	djnz nf_tz
nf_tz_end:
	pop hl
	ld de,NUMBUF+12
	ld c,8
; nf_layout: B digits at DE (the first not 0, the last not 0) laid out at
; HL, FDEXP the power of ten of the first; written out for a power from -2
; up to C - 3, otherwise with an exponent, E when C is 8, D when it is 18
; (a double).
nf_layout:
	ld a,(FDEXP)			; the power of ten of the first digit
	add a,2
	cp c
	jr nc,nf_eform			; -2..5 are written out
	sub 2
	jp m,nf_frac
	inc a
	ld c,a				; whole digits
nf_whole:
	ld a,(de)
	ld (hl),a
	inc hl
	inc de
	dec b
	dec c
	jr nz,nf_whole
	ld a,b
	dec a
	jp m,nf_end			; no fraction digits left
	ld (hl),'.'
	inc hl
nf_copy:
	ld a,(de)
	ld (hl),a
	inc hl
	inc de
	djnz nf_copy
nf_end:	ld (hl),0
	ld hl,NUMBUF
	ret
nf_frac:				; .ddd or .0ddd
	ld (hl),'.'
	inc hl
	inc a
	jr z,nf_copy
	ld (hl),'0'
	inc hl
	jr nf_copy
nf_eform:
	ld a,(de)
	ld (hl),a
	inc hl
	inc de
	dec b
	jr z,nf_exp
	ld (hl),'.'
	inc hl
nf_ecopy:
	ld a,(de)
	ld (hl),a
	inc hl
	inc de
	djnz nf_ecopy
nf_exp:	ld (hl),'E'
	bit 4,c
	jr z,nf_exp_e
	dec (hl)			; D for a double
nf_exp_e:
	inc hl
	ld a,(FDEXP)
	ld (hl),'+'
	or a
	jp p,nf_epos
	ld (hl),'-'
	neg
nf_epos:
	inc hl
	ld b,'0'-1
nf_e10:	inc b
	sub 10
	jr nc,nf_e10
	add a,'0'+10
	ld (hl),b
	inc hl
	ld (hl),a
	inc hl
	jr nf_end

nf_int:					; DE = signed integer, HL = NUMBUF
	ld (hl),' '
	bit 7,d
	jr z,nf_ipos
	ld (hl),'-'
	ex de,hl
	call fneg_hl
	ex de,hl
nf_ipos:
	inc hl
	push hl
	ld c,0
	ld hl,NUMBUF+12
	call fdigits
	ld hl,NUMBUF+12			; leading zeros skipped, the last kept
	ld b,5
nf_lz:	ld a,(hl)
	cp '0'
	jr nz,nf_lz_end
	inc hl
	djnz nf_lz
nf_lz_end:
	inc b
	pop de
	ex de,hl
	jr nf_copy

; nf_kest: HL = (the FAC's exponent - 129) x 77, DE = the exponent - 129,
; both signed: H estimates the power of ten of the first digit. Changes AF.
nf_kest:
	ld a,(FACEXP)
	sub 129
	ld l,a
	rla
	sbc a,a
	ld h,a
	ld d,h
	ld e,l
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,de
	add hl,hl
	add hl,de
	add hl,hl
	add hl,hl
	add hl,de
	ret

; fdigits: the six decimal digits of C D E (below 1000000) as characters
; at HL..HL+5, by counting subtractions of each power of ten.
; Changes AF, BC, DE.
fdigits:
	push hl
	ld hl,fdec_pow
fdg_l:	ld b,'0'-1
fdg_sub:
	inc b
	ld a,e
	sub (hl)
	ld e,a
	inc hl
	ld a,d
	sbc a,(hl)
	ld d,a
	inc hl
	ld a,c
	sbc a,(hl)
	ld c,a
	dec hl
	dec hl
	jr nc,fdg_sub
	ld a,e				; one too many: add it back
	add a,(hl)
	ld e,a
	inc hl
	ld a,d
	adc a,(hl)
	ld d,a
	inc hl
	ld a,c
	adc a,(hl)
	ld c,a
	inc hl
	ex (sp),hl
	ld (hl),b
	inc hl
	ex (sp),hl
	ld a,(hl)
	or a
	jr nz,fdg_l
	pop hl
	ret

fdec_pow:
	db 0xA0,0x86,0x01		; 100000
	db 0x10,0x27,0x00		; 10000
	db 0xE8,0x03,0x00		; 1000
	db 100,0,0
	db 10,0,0
	db 1,0,0
	db 0

fc_999999h:
	db 0xF8,0x23,0x74,0x94		; 999999.5
fc_99999h:
	db 0xC0,0x4F,0x43,0x91		; 99999.5
