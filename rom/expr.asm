; Tallix BASIC: expressions over 16-bit signed integers. Recursive descent,
; from the loosest binding operator to the tightest:
;   OR, AND, NOT, relations (< = > and their pairs), + and -, * and /,
;   unary minus, ^, then numbers, variables, functions and brackets.
; Relations give -1 for true and 0 for false, so AND, OR and NOT work both
; bitwise and logically. Each level returns its value in DE and leaves HL on
; the first character it did not use.

EXPR	MACRO
eval:	call chrgot
	call stkchk
ev_or:	call ev_and
ev_or_l:
	call chrgot
	cp T_OR
	ret nz
	call chrget
	push de
	call ev_and
	pop bc
	ld a,e
	or c
	ld e,a
	ld a,d
	or b
	ld d,a
	jr ev_or_l

ev_and:	call ev_not
ev_and_l:
	call chrgot
	cp T_AND
	ret nz
	call chrget
	push de
	call ev_not
	pop bc
	ld a,e
	and c
	ld e,a
	ld a,d
	and b
	ld d,a
	jr ev_and_l

ev_not:	call chrgot
	cp T_NOT
	jr nz,ev_rel
	call chrget
	call ev_not
	ld a,d
	cpl
	ld d,a
	ld a,e
	cpl
	ld e,a
	ret

; Relations: the bits 1 (>), 2 (=) and 4 (<) collect what was written, so
; "<=", ">=" and "<>" are single relations.
ev_rel:	call ev_add
ev_rel_l:
	call chrgot
	sub T_GT
	ret c
	cp 3
	ret nc
	ld c,0
ev_rel_op:
	ld b,a				; 0 >, 1 =, 2 <
	ld a,1
	inc b
ev_rel_bit:
	dec b
	jr z,ev_rel_set
	add a,a
	jr ev_rel_bit
ev_rel_set:
	or c
	ld c,a
	call chrget
	sub T_GT
	jr c,ev_rel_right
	cp 3
	jr c,ev_rel_op
ev_rel_right:
	ld a,c
	push af
	push de
	call ev_add
	pop bc				; BC = left, DE = right
	pop af
	push hl
	ld h,b
	ld l,c
	ld c,a
	call scmp
	ld b,2				; =
	jr z,ev_rel_cmp
	ld b,4				; <
	jr c,ev_rel_cmp
	ld b,1				; >
ev_rel_cmp:
	ld a,c
	and b
	ld de,0
	jr z,ev_rel_false
	dec de
ev_rel_false:
	pop hl
	jr ev_rel_l

ev_add:	call ev_mul
ev_add_l:
	call chrgot
	cp T_PLUS
	jr z,ev_add_plus
	cp T_MINUS
	ret nz
	call chrget
	push de
	call ev_mul
	pop bc
	push hl
	ld h,b
	ld l,c
	or a
	sbc hl,de
	jp pe,overr
	ex de,hl
	pop hl
	jr ev_add_l
ev_add_plus:
	call chrget
	push de
	call ev_mul
	pop bc
	push hl
	ld h,b
	ld l,c
	or a
	adc hl,de
	jp pe,overr
	ex de,hl
	pop hl
	jr ev_add_l

ev_mul:	call ev_neg
ev_mul_l:
	call chrgot
	cp T_MUL
	jr z,ev_mul_times
	cp T_DIV
	ret nz
	call chrget
	push de
	call ev_neg
	pop bc
	push hl
	call idiv
	pop hl
	jr ev_mul_l
ev_mul_times:
	call chrget
	push de
	call ev_neg
	pop bc
	push hl
	call imul
	pop hl
	jr ev_mul_l

ev_neg:	call chrgot
	cp T_PLUS
	jr z,ev_neg_plus
	cp T_MINUS
	jr nz,ev_pow
	call chrget
	call ev_neg
	push hl
	ex de,hl
	call negate_hl
	ex de,hl
	pop hl
	ret
ev_neg_plus:
	call chrget
	jr ev_neg

ev_pow:	call primary
ev_pow_l:
	call chrgot
	cp T_POW
	ret nz
	call chrget
	push de
	call ev_neg			; 2^-1 is allowed to parse
	pop bc
	push hl
	call ipow
	pop hl
	jr ev_pow_l

; primary: a number, a variable, a function or an expression in brackets.
primary:
	call chrgot
	jp c,number
	cp '('
	jr z,prim_paren
	cp T_PEEK
	jr z,ifn_peek
	cp T_INP
	jr z,ifn_inp
	cp T_ABS
	jr z,ifn_abs
	cp T_SGN
	jr z,ifn_sgn
	cp T_INT
	jr z,ifn_int
	cp '"'
	jp z,tmerr
	call getvar
	push hl
	ex de,hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	pop hl
	ret
prim_paren:
	call chrget
	call eval
	rst 0x08
	db ')'
	ret

; fnarg: a function's bracketed argument, after its token.
fnarg:	call chrget
	rst 0x08
	db '('
	call eval
	rst 0x08
	db ')'
	ret

ifn_peek:
	call fnarg
	ld a,(de)
	ld e,a
	ld d,0
	ret
ifn_inp:	call fnarg
	ld c,e
	in a,(c)
	ld e,a
	ld d,0
	ret
ifn_abs:	call fnarg
	bit 7,d
	ret z
ifn_neg_de:
	push hl
	ex de,hl
	call negate_hl
	ex de,hl
	pop hl
	ret
ifn_sgn:	call fnarg
	ld a,d
	or e
	ret z
	bit 7,d
	ld de,1
	ret z
	ld de,-1
	ret
ifn_int:	jr fnarg			; whole numbers already

; number: decimal digits into DE, 0-65535 (above 32767 they read as the
; negative numbers with the same bits, which suits addresses).
number:	jp linget

; stkchk: keep deep brackets and long GOSUB chains from running into the
; program and its variables.
stkchk:	push hl
	push de
	ld hl,(FRETOP)
	ld de,32
	add hl,de			; with memchk's 64: 96 bytes kept clear
	call memchk
	pop de
	pop hl
	ret
	ENDM

INTMATH	MACRO
; magnitudes: BC and DE made non-negative for imul and idiv; returns with
; the S flag of B XOR D, the sign of their product or quotient.
magnitudes:
	ld a,b
	xor d
	push af
	ld h,b
	ld l,c
	bit 7,h
	call nz,negate_hl
	ld b,h
	ld c,l
	ex de,hl
	bit 7,h
	call nz,negate_hl
	ex de,hl
	pop af
	ret

; imul: DE = BC * DE, signed, with overflow.
imul:	call magnitudes
	push af				; sign of the result
	ld hl,0
	ld a,16
imul_l:	add hl,hl
	jr c,imul_ov
	ex de,hl
	add hl,hl
	ex de,hl
	jr nc,imul_no
	add hl,bc
	jr c,imul_ov
imul_no:
	dec a
	jr nz,imul_l
	pop af
	jp m,imul_neg
	bit 7,h
	jr nz,imul_ov2
	ex de,hl
	ret
imul_neg:
	ld a,h				; up to 32768 can be negated
	cp 0x80
	jr c,imul_negok
	jr nz,imul_ov2
	ld a,l
	or a
	jr nz,imul_ov2
imul_negok:
	call negate_hl
	ex de,hl
	ret
imul_ov:
	pop af
imul_ov2:
	jp overr

; idiv: DE = BC / DE, signed, rounded towards zero.
idiv:	ld a,d
	or e
	jp z,dzerr
	call magnitudes
	push af				; sign of the result
	ld hl,0				; remainder
	ld a,16
idiv_l:	sla c
	rl b
	adc hl,hl
	or a
	sbc hl,de
	jr nc,idiv_fit
	add hl,de
	jr idiv_next
idiv_fit:
	inc c
idiv_next:
	dec a
	jr nz,idiv_l
	ld h,b
	ld l,c
	pop af
	call m,negate_hl
	ex de,hl
	ret

; ipow: DE = BC ^ DE for DE >= 0 (a negative power gives 0, as whole
; numbers go).
ipow:	bit 7,d
	jr z,ipow_pos
	ld de,0
	ret
ipow_pos:
	push de
	pop hl				; HL = exponent
	ld de,1
ipow_l:	ld a,h
	or l
	ret z
	dec hl
	push hl
	push bc
	call imul			; DE = BC * DE
	pop bc
	pop hl
	jr ipow_l
	ENDM
