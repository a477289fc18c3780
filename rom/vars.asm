; Tallix BASIC: simple variables, kept after the program (from VARTAB to
; ARYTAB), as the machine keeps them: a type byte (2 integer, 3 string, 4
; single, 8 double; also the length of the value), the name's second and
; first character (0 for a one-letter name), then the value. A and A% are
; different variables.

VARIABLES	MACRO
; getvar: the variable named at HL, made with the value 0 the first time it
; is used. A name is a letter and then letters and digits, of which only the
; first two characters count, and a type mark: % integer, ! single, #
; double, $ string (strings come with the next part: ?TYPE MISMATCH ERROR);
; without a mark, single. Returns DE = the address of the value, A = the
; type, HL after the name. Uses BC.
getvar:	ld a,(hl)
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
	ld d,8
	cp '#'
	jr z,getvar_mark
	cp '$'
	jp z,tmerr
	ld d,4
	cp '!'
	jr nz,getvar_find
getvar_mark:
	inc hl
getvar_find:				; D = type, B C = the name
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
	ENDM
