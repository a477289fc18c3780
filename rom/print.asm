; Tallix BASIC: PRINT and INPUT.

PRINT_STMT	MACRO
; PRINT [@ n,] items separated by ; and ,
st_print:
	cp '@'
	jr nz,print_next
	call chrget
	call eval
	push hl
	ld hl,0x01FF
	or a
	sbc hl,de
	jp c,fcerr
	ld hl,SCREEN
	add hl,de
	call setcursor
	pop hl
	call chrgot
	cp ','
	jr nz,print_next
	call chrget
print_item:
	jr z,print_nl
	cp T_ELSE
	jr z,print_nl
	cp '"'
	jr z,print_str
	cp ';'
	jr z,print_semi
	cp ','
	jr z,print_comma
	cp T_TAB
	jr z,print_tab
	call eval
	call prtnum
print_next:
	call chrgot
	jr print_item
print_semi:
	call chrget
	ret z
	jr print_item
print_comma:				; to the next 16-column zone
	ld a,' '
	call putc
	ld a,(CURCOL)
	and 0x0F
	jr nz,print_comma
	call chrget
	ret z
	jr print_item
print_tab:
	call chrget
	call eval
	rst 0x08
	db ')'
	ld a,d
	or a
	jp nz,fcerr
print_tab_l:
	ld a,(CURCOL)
	cp e
	jr nc,print_next
	ld a,' '
	call putc
	jr print_tab_l
print_str:
	call prstr
	jr print_next
print_nl:
	ld a,13
	jp putc

; prstr: print the quoted text at HL (HL on the opening quote).
prstr:	inc hl
	ld a,(hl)
	or a
	ret z
	cp '"'
	jr z,prstr_end
	call putc
	jr prstr
prstr_end:
	inc hl
	ret
	ENDM

INPUT_STMT	MACRO
; INPUT ["prompt";] v[,v...]: numbers typed after "? ", separated by commas.
st_input:
	cp '"'
	jr nz,input_np
	call prstr
	rst 0x08
	db ';'
input_np:
	ld (TXTPTR),hl
input_ask:
	ld a,'?'
	call putc
input_more:
	ld a,' '
	call putc
	call inline
	jp c,dobreak
	ld (INPTR),hl
	ld hl,(TXTPTR)
input_var:
	call getvar
	push hl
	push de
	ld hl,(INPTR)
	call readnum
	jr c,input_redo
	ld a,(hl)
	cp ','
	jr nz,input_end
	inc hl
input_end:
	ld (INPTR),hl
	pop hl
	ld (hl),e
	inc hl
	ld (hl),d
	pop hl
	call chrgot
	cp ','
	ret nz
	call chrget
	push hl
	ld hl,(INPTR)
	ld a,(hl)
	pop hl
	or a
	jr nz,input_var
	ld (TXTPTR),hl			; more to read: ask again with "??"
	ld a,'?'
	call putc
	jr input_ask
input_redo:
	pop de
	pop hl
	ld hl,s_redo
	call puts
	ld hl,(TXTPTR)
	jr input_ask
s_redo:	db "?REDO",13,0

; readnum: a signed whole number typed at HL into DE; carry when there is
; none, or something else follows it before a comma or the end.
readnum:
	ld a,(hl)
	cp ' '
	jr nz,readnum_sign
	inc hl
	jr readnum
readnum_sign:
	cp '-'
	push af
	jr nz,readnum_dig
	inc hl
readnum_dig:
	ld a,(hl)
	sub '0'
	cp 10
	jr nc,readnum_bad
	ld de,0
readnum_l:
	ld a,(hl)
	sub '0'
	cp 10
	jr nc,readnum_end
	push hl
	ld h,d
	ld l,e
	add hl,hl
	add hl,hl
	add hl,de
	add hl,hl
	ld e,a
	ld d,0
	add hl,de
	ex de,hl
	pop hl
	inc hl
	jr readnum_l
readnum_end:
	ld a,(hl)			; only blanks until a comma or the end
	cp ' '
	jr nz,readnum_tail
	inc hl
	jr readnum_end
readnum_tail:
	or a
	jr z,readnum_ok
	cp ','
	jr nz,readnum_bad
readnum_ok:
	pop af
	jr nz,readnum_pos
	push hl
	ex de,hl
	call negate_hl
	ex de,hl
	pop hl
readnum_pos:
	or a
	ret
readnum_bad:
	pop af
	scf
	ret
	ENDM
