; Tallix BASIC: simple variables, kept after the program.

VARIABLES	MACRO
; getvar: the variable named at HL; DE = the address of its value, HL past
; the name. A variable is made (with value 0) the first time it is used.
; Entries follow the program: type (2 = integer), the name's second and
; first character, then the value.
getvar:	ld a,(hl)
	cp 'A'
	jp c,snerr
	cp 'Z'+1
	jp nc,snerr
	ld b,a
	ld c,0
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
	inc c				; only the first two characters count
	dec c
	jr nz,getvar_name
	ld c,a
	jr getvar_name
getvar_end:
	cp '%'				; the integer mark is allowed
	jr nz,getvar_nomark
	inc hl
getvar_nomark:
	cp '$'				; strings come with the second part
	jp z,tmerr
	push hl
	ld hl,(VARTAB)
getvar_find:
	push hl
	ld de,(ARYTAB)
	or a
	sbc hl,de
	pop hl
	jr nc,getvar_new
	ld e,(hl)			; type = length of the value
	inc hl
	ld a,(hl)
	inc hl
	cp c
	jr nz,getvar_skip
	ld a,(hl)
	cp b
	jr nz,getvar_skip
	ld a,e
	cp 2
	jr nz,getvar_skip
	inc hl
	ex de,hl
	pop hl
	ret
getvar_skip:
	inc hl
	ld d,0
	add hl,de
	jr getvar_find
getvar_new:
	push bc
	ld hl,(FRETOP)			; arrays move up five bytes
	ld bc,5
	add hl,bc
	call memchk
	ex de,hl			; DE = new top
	ld hl,(FRETOP)
	push hl
	ld bc,(ARYTAB)
	or a
	sbc hl,bc
	ld b,h
	ld c,l
	pop hl
	ld (FRETOP),de
	ld a,b
	or c
	jr z,getvar_room
	dec hl
	dec de
	lddr
getvar_room:
	ld hl,(ARYTAB)
	push hl
	ld bc,5
	add hl,bc
	ld (ARYTAB),hl
	pop hl
	pop bc
	ld (hl),2
	inc hl
	ld (hl),c
	inc hl
	ld (hl),b
	inc hl
	ld d,h
	ld e,l
	xor a
	ld (hl),a
	inc hl
	ld (hl),a
	pop hl
	ret
	ENDM
