; Tallix BASIC: PRINT and INPUT.

PRINT_STMT	MACRO
; PRINT [@ n,] items separated by ; and ,
st_print:
	cp '@'
	jr nz,print_next
	call chrget
	call eval_int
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
	cp ';'
	jr z,print_semi
	cp ','
	jr z,print_comma
	cp T_TAB
	jr z,print_tab
	call eval
	call prtfac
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
print_tab:				; blanks up to column n (on the next row
	call chrget			; when n is past the end of this one)
	call eval_byte
	ld e,a
	rst 0x08
	db ')'
	ld a,(CURCOL)
	sub e
	jr nc,print_next
	neg
	ld b,a
print_tab_l:
	ld a,' '
	call putc
	djnz print_tab_l
	jr print_next
print_nl:
	ld a,13
	jp putc

; int_text: the FAC's number (programs pass an integer) as text at HL,
; zero-terminated; HL = that text. Uses all registers.
int_text:
	push hl
	call num_format
	pop de
	push de
int_text_l:
	ld a,(hl)
	ld (de),a
	inc hl
	inc de
	or a
	jr nz,int_text_l
	pop hl
	ret

; prtfac: print the FAC's value as PRINT shows it: a number with a blank
; after it, a string as it is (and used up). Keeps HL.
prtfac:	push hl
	ld a,(VALTYPE)
	cp 3
	jr z,prtfac_str
	call num_format
	call puts
	ld a,' '
	call putc
	pop hl
	ret
prtfac_str:
	call str_facfree		; A = the length, DE = the text
	ld b,a
	inc b
	jr prtfac_next
prtfac_l:
	ld a,(de)
	call putc
	inc de
prtfac_next:
	djnz prtfac_l
	pop hl
	ret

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
; INPUT ["prompt";] v[,v...]: values typed after "? ", separated by commas,
; each converted to its variable's type; a string in quotes, or without
; them up to the next comma. An entry that is not a number for a numeric
; variable gives ?REDO and the statement again, prompt and all; "??" asks
; for more when too few were typed, ?EXTRA IGNORED tells of too many; a
; line left empty leaves the variables as they are.
st_input:
	ld (INSTMT),hl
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
	ld a,' '
	call putc
	call inline
	jp c,input_brk
	ld a,(hl)
	or a
	jr z,input_empty
	ld (INPTR),hl
	ld hl,(TXTPTR)
input_var:
	call getvar
	push hl
	push de
	push af
	ld hl,(INPTR)
	call skipsp
	pop af
	push af
	cp 3
	jr z,input_str
	call num_parse
	jr c,input_redo
input_item:
	call skipsp
	or a
	jr z,input_end
	cp ','
	jr nz,input_redo
	inc hl
input_end:
	ld (INPTR),hl
	pop af
	pop de
	call assign
	pop hl
	call chrgot
	cp ','
	jr nz,input_done
	call chrget
	call input_left
	jr nz,input_var
	ld (TXTPTR),hl			; more to read: ask again with "??"
	ld a,'?'
	call putc
	jr input_ask
input_done:				; typed more than asked for?
	call input_left
	ret z
	push hl
	ld hl,s_extra
	call puts
	pop hl
	ret
input_redo:
	pop af
	pop de
	pop hl
	ld hl,s_redo
	call puts
	ld hl,(INSTMT)
	call chrgot
	jp st_input
input_empty:
	ld hl,(TXTPTR)			; the rest of the statement is skipped
	jp st_data
input_str:
	ld bc,','*257
	call str_item
	jr input_item
input_brk:				; BREAK: CONT asks again
	pop bc
	ld hl,(INSTMT)
input_brk_l:
	dec hl
	ld a,(hl)
	cp ' '
	jr z,input_brk_l
	jp dobreak
; input_left: A = the next character typed, Z at the line's end.
input_left:
	push hl
	ld hl,(INPTR)
	ld a,(hl)
	pop hl
	or a
	ret
s_redo:	db "?REDO",13,0
s_extra:
	db "?EXTRA IGNORED",13,0

; str_item: the string typed or written at HL: in quotes, or up to the
; first B, C or the end; a temporary in the FAC, HL after it. Uses AF, BC,
; DE.
str_item:
	ld a,(hl)
	cp '"'
	jp z,str_literal
	jp str_scan

; skipsp: HL over blanks; A = the character there.
skipsp:	ld a,(hl)
	cp ' '
	ret nz
	inc hl
	jr skipsp
	ENDM
