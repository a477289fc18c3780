; Tallix BASIC: the expression evaluator.
;
; An expression's value ends in the accumulator (FAC), its type in VALTYPE:
; 2 a 16-bit integer at FACLO, 4 a single (mantissa low, middle, high with
; the sign, exponent) at FACLO-FACEXP, 8 a double (four more mantissa bytes
; below, from FAC). Literals come in as integers when they are whole numbers
; from -32768 to 32767, as doubles when they are marked so or long (see
; num_parse), otherwise as singles; variables come in their own type. An
; operation with a double on either side is worked out in double precision
; (double.asm), ^ AND OR excepted. The operators, from the tightest binding:
;   ^  unary -  * /  + -  relations (< = > and their pairs)  NOT  AND  OR
; + - * on two integers stay integers until the result leaves -32768..32767,
; which then is worked out in single precision, as the machine's BASIC does;
; / and ^ on integers and singles work in single precision; a relation gives the integer -1
; for true and 0 for false, and AND OR NOT work on 16-bit integers.
;
; The evaluator climbs precedences: an operand, then every operator that
; binds tighter than the one on the left, whose left value waits on the
; processor stack while its right side is evaluated.

EXPR	MACRO
; eval: the expression at HL into the FAC, HL after it (on the first
; character that does not belong to it). Uses all registers.
eval:	ld b,0
; eval_prec: the same, but only with operators binding tighter than B.
eval_prec:
	push bc
	call operand
ev_next:
	call chrgot
	sub T_PLUS			; + - * / ^ AND OR > = < are 0 ... 9
	jr c,ev_done
	cp T_LT-T_PLUS+1
	jr nc,ev_done
	ld c,a
	ld e,a
	ld d,0
	push hl
	ld hl,ev_prec_table
	add hl,de
	ld a,(hl)
	pop hl
	pop de				; D: the precedence on the left
	push de
	cp d
	jr c,ev_done
	jr z,ev_done			; equal ones go left to right
	ld b,a
	ld a,c
	cp T_GT-T_PLUS
	jr c,ev_push
	ld c,0x80			; a relation: bits 1 >, 2 =, 4 < as written
ev_rel:	sub T_GT-T_PLUS
	ld e,1
	jr z,ev_rel_bit
	inc e
	dec a
	jr z,ev_rel_bit
	ld e,4
ev_rel_bit:
	ld a,e
	or c
	ld c,a
	push hl				; another relation sign next joins it
	call chrget
	sub T_GT
	cp 3
	jr nc,ev_rel_end
	pop de
	add a,T_GT-T_PLUS
	jr ev_rel
ev_rel_end:
	pop hl
ev_push:				; B = precedence, C = the operator
	ld a,(VALTYPE)
	cp 8
	call z,ev_push_lo		; a double: its low bytes go first
	ld d,a
	ld e,c
	push de				; the left value's type and the operator
	ld de,(FACLO)
	push de
	ld de,(FACHI)
	push de				; the left value
	call chrget
	call eval_prec			; the right value into the FAC
	pop bc				; BCDE = the left value
	pop de
	ex (sp),hl			; H = its type, L = the operator
	call ev_apply
	pop hl
	jr ev_next
ev_done:
	pop bc
	ret

ev_prec_table:				; + - * / ^ AND OR > = <
	db 0x79,0x79,0x7C,0x7C,0x7F,0x50,0x46,0x64,0x64,0x64
PREC_NEG	equ 0x7D		; unary minus: below ^, above * and /
PREC_NOT	equ 0x5A		; NOT: below the relations, above AND
OP_DIV		equ 3
OP_AND		equ 5

; ev_apply: BCDE (type H) operator L FAC. Uses all registers but the stack.
ev_apply:
	IF PACED
	call pace_op
	ENDIF
	ld a,l
	ld (EVOP),a
	ld a,(VALTYPE)
	or h				; both types: 3, 7 or 11 with a string
	rra				; on either side
	jp c,ev_string
	cp 4
	jp nc,ev_dbl			; a double on either side (8 or more)
	bit 7,l
	jp nz,ev_compare
	ld a,l
	cp OP_AND
	jp nc,ev_logic
	ld a,(VALTYPE)			; + - * of two integers
	or h
	cp 2
	jr nz,ev_real
	ld a,l
	cp OP_DIV
	jr nc,ev_real
	ld hl,(FACLO)			; HL right, DE left
	dec a
	jr z,ev_isub
	jp p,ev_imul
	or a				; (carry clear for adc)
	adc hl,de
	jr ev_istore
ev_isub:
	ld a,e				; DE - HL, P/V on overflow
	sub l
	ld l,a
	ld a,d
	sbc a,h
	ld h,a
ev_istore:
	jp pe,ev_iover
	ld (FACLO),hl
	ret
ev_imul:
	call imul
	jr c,ev_iover
	ld (FACLO),hl
	ret
ev_iover:				; too big for an integer: single
	ld h,2
; ev_real: the operation in single precision, both sides made single first.
ev_real:
	call ev_singles
	ld a,(EVOP)
	or a
	jp z,fp_add
	dec a
	jp z,fp_sub
	dec a
	jp z,fp_mul
	dec a
	jp z,fp_div
	jp fp_pow

; ev_singles: the FAC and BCDE (DE an integer when H = 2) both as singles.
; Uses A, HL (BCDE, the FAC: the values).
ev_singles:
	ld a,(VALTYPE)
	cp 2
	jr nz,ev_singles_left
	push bc
	push hl
	ld hl,(FACLO)
	call fp_from_int		; (keeps DE)
	pop hl
	pop bc
ev_singles_left:
	ld a,h
	cp 2
	ret nz
	ld hl,(FACHI)			; DE into BCDE, the FAC kept
	push hl
	ld hl,(FACLO)
	push hl
	ex de,hl
	call fp_from_int
	call fp_ld_bcde_fac
	pop hl
	ld (FACLO),hl
	pop hl
	ld (FACHI),hl
	ret

; ev_string: + or a relation between two strings, the left one's
; descriptor in DE (type H), the right one in the FAC; a string with a
; number, or another operator, is ?TYPE MISMATCH ERROR.
ev_string:
	ld a,(VALTYPE)
	and h				; 3 only when both are strings
	cp 3
	jp nz,tmerr
	bit 7,l
	jr nz,ev_strcmp
	ld a,l
	or a				; + joins them
	jp z,str_concat
	jp tmerr
ev_strcmp:
	call str_compare		; 1 left greater, 0 equal, 0xFF less
	jr ev_cmp_map

; ev_compare: the relation in EVOP's bits (1 >, 2 =, 4 <) between BCDE
; (left, type H) and the FAC (right): the integer -1 when it holds, else 0.
; Uses all registers.
ev_compare:
	ld a,(VALTYPE)
	or h
	cp 2
	jr nz,ev_cmp_real
	ld hl,(FACLO)
	ex de,hl			; HL left, DE right
	call scmp
	ld a,2
	jr z,ev_cmp_set
	ld a,4
	jr c,ev_cmp_set
	ld a,1
	jr ev_cmp_set
ev_cmp_real:
	call ev_singles
	call fp_cmp			; FAC (right) against BCDE (left)
	neg				; left against right
ev_cmp_map:
	ld a,2
	jr z,ev_cmp_set
	ld a,4
	jp m,ev_cmp_set			; left < right
	ld a,1
ev_cmp_set:
	ld hl,EVOP
	and (hl)
	ld hl,0
	jr z,int_hl
	dec hl
; int_hl: the integer HL into the FAC. Uses A.
int_hl:	ld (FACLO),hl
	ld a,2
	ld (VALTYPE),a
	ret

; ev_logic: AND or OR (operator L) of BCDE (type H) and the FAC, as 16-bit
; integers; ?OVERFLOW ERROR when either is outside -32768..32767. Uses all
; registers.
ev_logic:
	push hl
	call fac_int			; the right side (keeps BC, DE)
	ex (sp),hl			; it waits; HL = type, operator
	ld a,h
	cp 2
	jr z,ev_logic_go
	push hl
	call fp_ld_fac_bcde		; the left side as an integer too
	ld a,4
	ld (VALTYPE),a
	call fp_to_int
	ex de,hl
	pop hl
ev_logic_go:
	ld a,l
	pop hl
	cp OP_AND
	jr nz,ev_or
	ld a,h
	and d
	ld h,a
	ld a,l
	and e
	ld l,a
	jr int_hl
ev_or:	ld a,h
	or d
	ld h,a
	ld a,l
	or e
	ld l,a
	jr int_hl
	ENDM

OPERAND	MACRO
; operand: a number, a variable, a function, an expression in brackets, or
; one of them after a sign or NOT; into the FAC, HL after it. Uses all
; registers.
operand:
	call chrgot
	jr c,op_number
	cp '.'
	jr z,op_number
	cp 0x80
	jr nc,op_token
	cp '('
	jr z,op_paren
	cp '&'
	jr z,op_amp
	cp '"'
	jp z,str_literal
	call getval			; a variable: its value into the FAC
	cp 3
	jr z,op_var_str
	push hl
	ex de,hl
	ld de,FACLO
	cp 8
	jr nz,op_var_copy
	ld de,FAC			; a double: all eight bytes
op_var_copy:
	ld (VALTYPE),a
	ld c,a
	ld b,0
	ldir
	pop hl
	ret
op_var_str:				; a string: its descriptor's address
	ld (FACLO),de
	ld (VALTYPE),a
	ret
op_number:
	call num_parse
	ret nc
	jp snerr
op_paren:
	call stkchk			; brackets are where expressions nest
	call chrget
	call eval
	rst 0x08
	db ')'
	ret
op_amp:					; '&': the program's own handler, called
	jp AMPVEC			; with HL on the '&' (handlers step past
					; it); it leaves its value as USR does
op_token:
	cp T_MINUS
	jr z,op_minus
	cp T_PLUS
	jr z,op_plus
	cp T_NOT
	jr z,op_not
	jr op_function
op_plus:
	call chrget
	jr operand
op_minus:
	call stkchk
	call chrget
	ld b,PREC_NEG
	call eval_prec
; fac_neg: the FAC negated (-32768 becomes the single 32768). Keeps HL;
; uses A, BC, DE.
fac_neg:
	call fac_num
	push hl
	cp 2
	jr nz,fac_neg_sng
	ld hl,(FACLO)
	ld a,h
	xor 0x80
	or l
	jr z,fac_neg_big
	call negate_hl
	ld (FACLO),hl
	pop hl
	ret
fac_neg_big:
	call fp_from_int
fac_neg_sng:
	call fp_neg
	pop hl
	ret
op_not:
	call stkchk
	call chrget
	ld b,PREC_NOT
	call eval_prec
	push hl
	call fac_int
	ld a,h
	cpl
	ld h,a
	ld a,l
	cpl
	ld l,a
	call int_hl
	pop hl
	ret

; op_function: the functions, each with its arguments in brackets (INKEY$
; without). POS, which the machine does not take, cannot be typed.
op_function:
	cp T_USR
	jp z,op_usr
	cp T_POINT
	jp z,fn_point
	cp T_INKEY
	jp z,op_inkey
	cp T_LEN
	jp nc,op_strfn
	sub T_SGN
	jp c,snerr
	cp T_PEEK-T_SGN+1
	jp nc,snerr
	push af
	call fnarg
	pop af
	cp T_FRE-T_SGN			; FRE takes a string or a number
	jr z,op_fn_go
	push af
	call fac_num
	pop af
	cp T_SQR-T_SGN			; SQR ... ATN take a single
	jr c,op_fn_go
	cp T_PEEK-T_SGN
	jr nc,op_fn_go
	push af
	call fac_sng
	pop af
op_fn_go:
	ld de,fn_table
; op_dispatch: call routine A of the table at DE. Keeps HL.
op_dispatch:
	push hl
	ex de,hl
	add a,a
	ld e,a
	ld d,0
	add hl,de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	call jphl
	pop hl
	ret
jphl:	jp (hl)

fn_table:
	dw f_sgn,f_int,f_abs,str_fre,f_inp,snerr,fn_sqr,fn_rnd
	dw fn_log,fn_exp,fn_cos,fn_sin,fn_tan,fn_atn,f_peek


; The function handlers: the argument in the FAC, the result there too.
; SGN, INT and ABS keep an integer an integer. Use all registers.
f_sgn:	ld a,(VALTYPE)
	cp 2
	jp nz,fn_sgn
	ld hl,(FACLO)
	ld a,h
	or l
	ret z
	bit 7,h
	ld hl,1
	jr z,int_hl_j
	ld hl,-1
int_hl_j:
	jp int_hl
f_int:	ld a,(VALTYPE)
	cp 2
	ret z
	jp f_int_real
f_abs:	ld a,(VALTYPE)
	cp 2
	jp nz,fn_abs
	ld a,(FACMID)
	or a
	ret p
	jp fac_neg
f_inp:	call fac_byte
	ld c,a
	in a,(c)
	jr f_byte
f_peek:	call fac_addr
	ld a,(hl)
f_byte:	ld l,a
	ld h,0
	jr int_hl_j
	ENDM

CONVERT	MACRO
; fac_int: HL = the FAC as a 16-bit integer; ?OVERFLOW ERROR outside
; -32768..32767, ?TYPE MISMATCH ERROR for a string. Uses A only (ev_logic
; counts on BC and DE kept).
fac_int:
	call fac_num
	ld hl,(FACLO)
	cp 2
	ret z
	jp fp_to_int

; fac_num: A = VALTYPE; ?TYPE MISMATCH ERROR for a string.
fac_num:
	ld a,(VALTYPE)
	cp 3
	ret nz
	jp tmerr

; fac_addr: HL = the FAC as an address: -32768..65535, the negative ones
; as their two's complement, so that -1 and 65535 reach the same byte.
; ?FUNCTION CODE ERROR outside. Uses A, BC, DE.
fac_addr:
	call fac_num
	ld hl,(FACLO)
	cp 2
	ret z
	PACE PC_ADDR
	jp fp_to_addr

; fac_byte: A = the FAC as a number 0-255, else ?FUNCTION CODE ERROR.
; Uses BC, DE, HL.
fac_byte:
	call fac_int
	ld a,h
	or a
	jp nz,fcerr
	ld a,l
	ret

; fac_sng: the FAC's value as a single (a double rounded to nearest). Keeps
; HL; uses A, BC, DE.
fac_sng:
	ld a,(VALTYPE)
	cp 4
	ret z				; a single already
	cp 2
	jp nz,fac_sng_dbl		; a double, or a string
	push hl
	ld hl,(FACLO)
	call fp_from_int
	pop hl
	ret

; fac_conv: the FAC converted to type A (2 integer, 4 single, 8 double).
; Keeps HL; uses A, BC, DE.
fac_conv:
	cp 3
	jp z,tmerr
	cp 2
	jp nz,fac_conv_real
	ld a,(VALTYPE)
	cp 2
	ret z
	push hl
	call fac_int
	call int_hl
	pop hl
	ret

; fac_true: Z when the FAC is zero (false), NZ otherwise. Uses A.
fac_true:
	ld a,(VALTYPE)
	cp 3
	jp z,tmerr
	cp 2
	ld a,(FACEXP)
	jr nz,fac_true_sng
	push hl
	ld hl,(FACLO)
	ld a,h
	or l
	pop hl
	ret
fac_true_sng:
	or a
	ret

; eval_int, eval_addr, eval_byte: an expression as fac_int, fac_addr and
; fac_byte give it, in DE (eval_byte: in A). Keep HL after the expression.
eval_int:
	call eval
	push hl
	call fac_int
eval_de:
	ex de,hl
	pop hl
	ret
eval_addr:
	call eval
	push hl
	call fac_addr
	jr eval_de
eval_byte:
	call eval
	push hl
	call fac_byte
	pop hl
	ret

; stkchk: keep deep brackets and long GOSUB chains from running into the
; program and its variables. Keeps all registers but F.
stkchk:	push hl
	push de
	ld hl,(FRETOP)
	ld de,32
	add hl,de			; with memchk's 64: 96 bytes kept clear
	call memchk
	pop de
	pop hl
	ret

; imul: HL = HL * DE as signed 16-bit numbers; carry when the product is
; outside -32768..32767. Keeps DE; uses A, BC.
imul:	ld a,h
	xor d
	push af				; bit 7: the product's sign
	bit 7,h
	call nz,negate_hl
	ld b,h
	ld c,l
	push de
	ex de,hl
	bit 7,h
	call nz,negate_hl
	ex de,hl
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
	pop de
	pop af
	jp m,imul_neg
	bit 7,h				; up to 32767
	ret z
	scf
	ret
imul_neg:
	ld a,h				; up to 32768 when negative
	cp 0x80
	jr c,imul_negok
	jr nz,imul_ov2
	ld a,l
	or a
	jr nz,imul_ov2
imul_negok:
	call negate_hl
	or a
	ret
imul_ov:
	pop de
	pop af
imul_ov2:
	scf
	ret
	ENDM

STR_OPERANDS	MACRO
; LEN STR$ VAL ASC CHR$ (one argument), LEFT$ RIGHT$ MID$ (a string and
; one or two numbers), through the string routines.
op_strfn:
	sub T_LEN
	cp T_LEFT-T_LEN
	jr nc,op_substr
	push af
	call fnarg
	pop af
	ld de,strfn_table
	jp op_dispatch
op_substr:
	push af
	call chrget
	rst 0x08
	db '('
	call eval
	push hl
	call str_fac
	ex (sp),hl			; the string's descriptor waits
	rst 0x08
	db ','
	call eval_byte
	ld c,255			; MID$ without a length: to the end
	push af
	call chrgot
	cp ','
	jr nz,op_substr_end
	call chrget
	call eval_byte
	ld c,a
op_substr_end:
	rst 0x08
	db ')'
	pop af
	pop de
	ex (sp),hl			; H = the function, the text waits
	ld b,a
	ld a,h
	cp T_RIGHT-T_LEN
	ld a,b
	ld hl,pophl_ret
	push hl
	jp c,str_left
	jp z,str_right
	jp str_mid
pophl_ret:
	pop hl
	ret

; INKEY$: a string of one character, or "" when no key is down. First the
; key the frame interrupt accepted since the last read (a new press or a
; repeat), which the read takes; when there is none, the key held down now
; (once two scans have seen it), unless the editor has taken it. So a
; press is never missed by a loop, a held key keeps coming back (games move
; while it is held), and the double read of real programs,
; A$=INKEY$:A$=INKEY$, throws away a key accepted long ago and gets the one
; down now.
op_inkey:
	inc hl
	push hl
	di
	ld hl,LASTKEY
	ld a,(hl)
	ld (hl),0
	or a
	jr nz,op_inkey_got
	ld a,(KCOUNT)
	or a
	jr z,op_inkey_got
	ld a,(KTAKEN)			; taken by the editor (the RETURN of RUN)
	or a
	ld a,0
	jr nz,op_inkey_got
	ld a,(LASTK)
op_inkey_got:
	ei
	ld hl,NUMBUF
	ld (hl),a
	or a
	jr z,op_inkey_new
	ld a,1
op_inkey_new:
	call str_new
	pop hl
	ret

; USR(x): x as an integer at FACLO (VALTYPE 2), then the machine code at
; USRADDR; its result is what it leaves in the FAC and VALTYPE. Keeps HL.
op_usr:	call fnarg
	push hl
	call fac_addr
	call int_hl
	ld hl,(USRADDR)
	call jphl
	pop hl
	ret

; fnarg: a bracketed expression after a function's token (HL on the token),
; into the FAC; HL after the ')'. Uses all registers.
fnarg:	call chrget
	rst 0x08
	db '('
	call eval
	rst 0x08
	db ')'
	ret

strfn_table:
	dw str_len,str_str,str_val,str_asc,str_chr
	ENDM
