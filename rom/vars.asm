; Tallix BASIC: variables and arrays, kept after the program as the machine
; keeps them. Simple variables, from VARTAB to ARYTAB: a type byte (2
; integer, 3 string, 4 single, 8 double; also the length of the value), the
; name's second and first character (0 for a one-letter name), then the
; value; a string's value is its descriptor (length, address low, high).
; A and A% are different variables, and so are A and the array A().
;
; Arrays, from ARYTAB to FRETOP: the type byte, the name's second and first
; character, the number of bytes that follow this 2-byte count (so the next
; array starts 5 bytes plus the count further on), the number of dimensions,
; each dimension's number of elements (its highest subscript + 1, 2 bytes)
; from the last dimension to the first, then the elements, the first
; subscript varying fastest.

VARIABLES	MACRO
; getvar: the variable or array element named at HL, made with the value 0
; the first time it is set. getval: the same for a value that is only read:
; a simple variable that does not exist yet reads as 0 (or "") without being
; made, so that no variable appears, and no array moves, while an element's
; address is held. dimvar: the same for DIM (see getvar_array). A name is a
; letter and then letters and digits, of which only the first two count, and
; a type mark: % integer, ! single, # double, $ string; without a mark,
; single. A name followed by '(' is an array element. Returns DE = the
; address of the value (a string's: its descriptor), A = the type, HL after
; the name. Uses BC.
getval:	ld a,1
	db 0x01				; (ld bc,nn: skips the next two bytes)
dimvar:	ld a,0x80
	db 0xFE				; (cp n: skips the next byte)
getvar:	xor a
	ld (VARMODE),a
	PACE PC_VAR
	ld a,(hl)
	sub 'A'
	cp 26
	jp nc,snerr
	ld b,(hl)			; the first letter
	ld c,0				; the second character, if any
getvar_name:
	inc hl
	ld a,(hl)
	cp '0'
	jr c,getvar_end
	cp '9'+1
	jr c,getvar_ch
	cp 'A'
	jr c,getvar_end
	cp 'Z'+1
	jr nc,getvar_end
getvar_ch:
	inc c
	dec c
	jr nz,getvar_name
	ld c,a
	jr getvar_name
getvar_end:
	ld d,2
	cp '%'
	jr z,getvar_mark
	inc d
	cp '$'
	jr z,getvar_mark
	ld d,8
	cp '#'
	jr z,getvar_mark
	ld d,4
	cp '!'
	jr nz,getvar_find
getvar_mark:
	inc hl
	ld a,(hl)
getvar_find:				; D = type, B C = the name
	cp ' '
	call z,chrgot
	cp '('
	jp z,getvar_array
	push hl
	ld hl,(VARTAB)
getvar_l:
	ld a,(ARYTAB)			; the end of the simple variables?
	cp l
	jr nz,getvar_cmp
	ld a,(ARYTAB+1)
	cp h
	jr z,getvar_new
getvar_cmp:
	ld a,(hl)
	ld e,a				; this entry's type
	inc hl
	cp d
	jr nz,getvar_skip
	ld a,(hl)
	cp c
	jr nz,getvar_skip
	inc hl
	ld a,(hl)
	dec hl
	cp b
	jr nz,getvar_skip
	inc hl				; found
	inc hl
getvar_found:
	ex de,hl			; DE = the value
	ld a,h				; the type
	pop hl
	ret
getvar_skip:				; HL = entry + 1: on by 2 + the type
	ld a,e
	add a,2
	add a,l
	ld l,a
	jr nc,getvar_l
	inc h
	jr getvar_l
getvar_new:				; at ARYTAB: the arrays move up
	ld a,(VARMODE)
	dec a
	jp nz,getvar_make
	ld hl,zero8			; only read: 0, or the empty string
	jr getvar_found
	ENDM

VARIABLES_MAKE	MACRO
; getvar_make: a new simple variable at ARYTAB, the arrays moved up; BC the
; name, D the type; returns as getvar does.
getvar_make:
	push bc
	ld a,d
	add a,3
	ld c,a
	ld b,0				; BC = the entry's size
	push de
	ld hl,(FRETOP)
	push hl
	add hl,bc
	call memchk
	ld (FRETOP),hl
	ex de,hl			; DE = the new top
	pop hl
	push bc
	push hl
	ld bc,(ARYTAB)
	or a
	sbc hl,bc
	ld b,h
	ld c,l				; the arrays' size
	pop hl
	ld a,b
	or c
	jr z,getvar_room
	dec hl
	dec de
	lddr
getvar_room:
	pop bc
	ld hl,(ARYTAB)
	push hl
	add hl,bc
	ld (ARYTAB),hl
	pop hl				; the new entry
	pop de				; D = type
	pop bc				; the name
	ld (hl),d
	inc hl
	ld (hl),c
	inc hl
	ld (hl),b
	inc hl
	push hl
	ld b,d
getvar_zero:
	ld (hl),0
	inc hl
	djnz getvar_zero
	pop hl
	ld a,d				; the type
	ex de,hl			; DE = the value
	pop hl
	ret
zero8:	db 0,0,0,0,0,0,0,0		; the value of a variable never set
	ENDM

ARRAYS	MACRO
; getvar_array: the element of the array named B C (type D) whose subscripts
; follow at HL, on the '('. An array used before any DIM is made with 11
; elements (subscripts 0-10) in each of its dimensions; under DIM (VARMODE
; 0x80) it is made with the dimensions given, and ?REDIMENSIONED ARRAY ERROR
; when it already exists. ?BAD SUBSCRIPT ERROR for a subscript outside the
; array or a different number of them, ?OUT OF MEMORY ERROR when a new array
; does not fit. Returns as getvar: DE = the element, A = the type, HL after
; the ')'. Uses BC.
getvar_array:
	PACE PC_ARRAY
	ld a,(VARMODE)
	ld e,a
	push de				; the type and the mode
	push bc				; the name
	ld bc,0
ga_sub:	push bc				; C = subscripts so far
	call chrget
	call eval_int
	pop bc
	bit 7,d
	jp nz,bserr
	push de				; each subscript on the stack
	inc c
	call chrgot
	cp ','
	jr z,ga_sub
	rst 0x08
	db ')'
	ld (ARYTXT),hl
	ld h,b
	ld l,c
	add hl,hl
	add hl,sp			; HL = the name, under the subscripts
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld (ARYNAME),de
	ld a,(hl)
	ld (VARMODE),a
	inc hl
	ld a,(hl)
	ld (ARYTYPE),a
	ld hl,(ARYTAB)
ga_find:
	ld de,(FRETOP)
	or a
	sbc hl,de
	add hl,de
	jr z,ga_new
	ld a,(ARYTYPE)
	cp (hl)
	inc hl
	jr nz,ga_skip
	ld de,(ARYNAME)
	ld a,(hl)
	cp e
	jr nz,ga_skip
	inc hl
	ld a,(hl)
	dec hl
	cp d
	jr z,ga_found
ga_skip:				; HL = entry + 1: on past its count
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	add hl,de
	jr ga_find
ga_found:
	ld a,(VARMODE)
	or a
	jp m,rderr
	ld de,4
	add hl,de
	ld a,(hl)			; its number of dimensions
	cp c
	jp nz,bserr
	jr ga_index

ga_new:					; HL = FRETOP: the size first
	ld hl,0
	add hl,sp			; HL = the last subscript
	ld b,c
	ld de,(ARYTYPE)
	ld d,0
	push de				; the product, from the element size
ga_size:
	call ga_dimk
	ex (sp),hl
	call mul16
	jp c,omerr
	ex (sp),hl
	djnz ga_size
	pop hl
	bit 7,h
	jp nz,omerr
	add hl,bc			; B = 0: the dimensions and their count
	add hl,bc
	inc hl
	push hl				; the count of bytes after the count
	ld de,5
	add hl,de
	ld de,(FRETOP)
	add hl,de			; the new top
	jp c,omerr
	call memchk
	ex de,hl
ga_zero:
	ld (hl),0
	inc hl
	or a
	sbc hl,de
	add hl,de
	jr nz,ga_zero
	ld hl,(FRETOP)
	ld (FRETOP),de
	ld a,(ARYTYPE)
	ld (hl),a
	inc hl
	ld de,(ARYNAME)
	ld (hl),e
	inc hl
	ld (hl),d
	inc hl
	pop de
	ld (hl),e
	inc hl
	ld (hl),d
	inc hl
	ld (hl),c			; the number of dimensions
	push hl
	inc hl
	push hl				; where the dimensions go
	ld hl,4
	add hl,sp			; the last subscript
	ld b,c
ga_wdim:
	call ga_dimk
	ex (sp),hl
	ld (hl),e
	inc hl
	ld (hl),d
	inc hl
	ex (sp),hl
	djnz ga_wdim
	pop hl
	pop hl
ga_index:				; HL = the number of dimensions; the
	ld b,(hl)			; subscripts on the stack, the last on top
	inc hl
	ld de,0
	ld (ARYOFF),de
ga_ix:	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl				; DE = this dimension's size
	ex (sp),hl			; HL = its subscript
	or a
	sbc hl,de
	add hl,de
	jp nc,bserr
	push hl
	ld hl,(ARYOFF)			; the element number so far, times
	ld a,h				; this size, plus the subscript
	or l
	call nz,mul16
	pop de
	add hl,de
	ld (ARYOFF),hl
	pop hl
	djnz ga_ix
	ex de,hl			; DE = the first element
	ld hl,(ARYOFF)
	ld a,(ARYTYPE)
	ld b,a
	push de
	ld d,h
	ld e,l
	dec b
ga_times:
	add hl,de
	djnz ga_times
	pop de
	add hl,de
	ex de,hl			; DE = the element
	pop bc				; the name
	pop af				; A = the type
	ld hl,(ARYTXT)
	ret

; ga_dimk: DE = the size of the dimension whose subscript is at (HL): the
; subscript + 1 under DIM, else 11; HL past it. Uses A.
ga_dimk:
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	inc de
	ld a,(VARMODE)
	or a
	ret m
	ld de,11
	ret

; mul16: HL = HL * DE, unsigned; carry when the product passes 65535.
; Keeps BC; uses A, DE.
mul16:	push bc
	ld b,h
	ld c,l
	ld hl,0
	ld a,16
mul16_l:
	add hl,hl
	jr c,mul16_ov
	rl e
	rl d
	jr nc,mul16_n
	add hl,bc
	jr c,mul16_ov
mul16_n:
	dec a
	jr nz,mul16_l
	pop bc
	ret
mul16_ov:
	pop bc
	scf
	ret

; DIM a(n[,m...])[,b(...)...]: each array made with the highest subscripts
; given.
st_dim:	call dimvar
	call chrgot
	cp ','
	ret nz
	call chrget
	jr st_dim
	ENDM
