; Tallix BASIC: PRINT and INPUT.

PRINT_STMT	MACRO
; PRINT [@ n,] items separated by ; and ,
st_print:
	PACE PC_PRINT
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
	cp T_USING
	jp z,print_using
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
	call nodirect
	ld (INSTMT),hl
	cp '"'
	jr nz,input_np
	call prstr
	rst 0x08
	db ';'
input_np:
	ld (TXTPTR),hl
input_ask:
	call qinline			; "? " and the line, HL before it
	inc hl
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
	call num_parse_v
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

; skipsp: HL over blanks; A = the character there.
skipsp:	ld a,(hl)
	cp ' '
	ret nz
	inc hl
	jr skipsp
	ENDM

INPUT_TEXTS	MACRO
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
	ENDM

UF_PLUS		equ 1			; USEFLG: a + in front
UF_STAR		equ 2			; ** fill
UF_DOLLAR	equ 4			; $ before the digits
UF_COMMA	equ 8			; commas between thousands
UF_POINT	equ 16			; a point and places
UF_TPLUS	equ 32			; + after the number
UF_TMINUS	equ 64			; - after the number
UF_NEG		equ 128			; the number is negative

USING_STMT	MACRO
; PRINT USING format;value[;value...]: each value is shown in the next field
; of the format string, whose other characters are printed as they stand;
; past the last field the format starts again from its beginning. Fields:
;   #       a digit position; ,  among them: commas between thousands (a
;           position too); .  the point, then # for each decimal place
;   +       first: the sign, + or -, always; last: the sign after the number
;   -       last: a minus after a negative number, a blank after another
;   **      first: blank positions filled with *; $$ first: a $ just before
;           the digits (**$ both); each of these characters is a position
;   !  the first character of a string; &  the whole string;
;   \  \ as many characters as the field is wide, with the backslashes
; The number is rounded to the decimal places. A minus sign without a sign
; field takes a position; a number too wide for its field is shown whole
; after a %. A format without fields is ?FUNCTION CODE ERROR. After the
; last value the format's characters up to its next field are printed, then
; a new line unless the statement ends with ; or ,.
print_using:
	call chrget
	call eval
	push hl
	call str_fac
	ld (USEDESC),hl
	xor a
	ld (USEPOS),a
	ld (USESEEN),a
	pop hl
	rst 0x08
	db ';'
using_item:
	push hl
using_again:
	call using_lit
	jr nz,using_field
	ld a,(USESEEN)			; the format's end: again from its start
	or a
	jp z,fcerr
	xor a
	ld (USEPOS),a
	jr using_again
using_field:
	ld (USESEEN),a
	pop hl
	push bc
	call eval
	pop bc
	push hl
	call using_show
	pop hl
	call chrgot
	jr z,using_end
	cp T_ELSE
	jr z,using_end
	cp ';'
	jr z,using_sep
	cp ','
	jp nz,snerr
using_sep:
	call chrget
	jr z,using_tail
	cp T_ELSE
	jr nz,using_item
using_tail:
	push hl
	call using_lit
	pop hl
	ret
using_end:
	call using_tail
	jp print_nl

; using_lit: print the format's characters from USEPOS up to its next
; field or its end. At the end Z; at a field NZ, USEPOS past it and B = 0
; for a number (its layout in USEFLG, USEINT, USEDEC) or 1 for a string of
; C characters (0: all of it). Uses AF, BC, DE, HL.
using_lit:
	ld hl,(USEDESC)
	ld a,(USEPOS)
	ld c,a
	ld a,(hl)
	sub c
	ret z
	ld b,a				; B = characters left
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld h,0
	ld l,c
	add hl,de			; HL = the next one
	call using_parse
	ret nz
	ld a,(hl)
	call putc
	ld hl,USEPOS
	inc (hl)
	jr using_lit

; using_parse: a field at HL (B characters left)? NZ and as using_lit
; says when there is one, else Z with nothing taken.
using_parse:
	ld a,(hl)
	ld c,1
	cp '!'
	jr z,up_str
	dec c
	cp '&'
	jr z,up_str
	cp 92				; backslash
	jr nz,up_num
	push hl
	push bc
	ld c,1
up_bs:	inc c
	inc hl
	dec b
	jr z,up_none2
	ld a,(hl)
	cp ' '
	jr z,up_bs
	cp 92
	jr nz,up_none2
	pop af				; (the saved B C)
	pop af
up_str:	dec b				; B = characters left after the field
	call up_done
	ld b,1				; a string
	ret
up_none2:
	pop bc
	pop hl
	xor a
	ret
up_num:	ld de,0				; D = positions, E = the flags
	push hl
	push bc
	cp '+'
	jr nz,up_n1
	ld e,UF_PLUS
	call up_take
up_n1:	call up_peek
	cp '*'
	jr nz,up_n2
	call up_take
	call up_peek
	cp '*'
	jr nz,up_none2
	call up_take
	set 1,e				; UF_STAR
	inc d
	inc d
	call up_peek
	cp '$'
	jr nz,up_n3
	call up_take
	set 2,e				; UF_DOLLAR
	inc d
	jr up_n3
up_n2:	cp '$'
	jr nz,up_n3
	call up_take
	call up_peek
	cp '$'
	jr nz,up_none2
	call up_take
	set 2,e
	inc d
	inc d
up_n3:	call up_peek			; digit positions and commas
	cp '#'
	jr z,up_pos
	cp ','
	jr nz,up_n4
	inc d
	dec d
	jr z,up_n4			; a comma before any position
	set 3,e				; UF_COMMA
up_pos:	inc d
	call up_take
	jr up_n3
up_n4:	ld c,0				; C = decimal places
	cp '.'
	jr nz,up_n6
	inc d
	dec d
	jr nz,up_pt
	ld a,b				; ".#" starts a field, "." alone not
	cp 2
	jr c,up_n6
	inc hl
	ld a,(hl)
	dec hl
	cp '#'
	jr nz,up_n6
up_pt:	set 4,e				; UF_POINT
	call up_take
up_dec:	call up_peek
	cp '#'
	jr nz,up_n5
	inc c
	call up_take
	jr up_dec
up_n5:	ld a,c
	cp 41				; room for the digits in USEDIGITS
	jp nc,fcerr
up_n6:	ld a,d
	or c
	jr nz,up_sign
	bit 4,e
	jp z,up_none2			; no position: not a field
up_sign:
	bit 0,e				; a leading sign counts as a position
	jr z,up_trail
	inc d
	jr up_set
up_trail:
	call up_peek
	cp '+'
	jr nz,up_minus
	set 5,e				; UF_TPLUS
	call up_take
up_minus:
	cp '-'
	jr nz,up_set
	set 6,e				; UF_TMINUS
	call up_take
up_set:	ld a,e
	ld (USEFLG),a
	ld a,d
	ld (USEINT),a
	ld a,c
	ld (USEDEC),a
	pop af
	pop af
	call up_done
	ld b,0				; a number
	ret

; up_done: USEPOS = the format's length - B (the field taken); NZ.
up_done:
	ld hl,(USEDESC)
	ld a,(hl)
	sub b
	ld (USEPOS),a
	or 1
	ret
; up_peek: A = the character at HL, 0 when none is left (B = 0).
up_peek:
	ld a,b
	or a
	ret z
	ld a,(hl)
	ret
; up_take: on to the next character.
up_take:
	inc hl
	dec b
	ret

; using_show: the FAC's value in the field using_parse found (B, C).
; ?TYPE MISMATCH ERROR for a value of the other kind. Uses all registers.
using_show:
	ld a,b
	or a
	jr z,us_num
	push bc
	call str_facfree		; A = the length, DE = the text
	pop bc
	ld b,a
	ld a,c
	or a
	jr nz,us_chars
	ld c,b				; &: all of it
us_chars:
	ld a,c
	or a
	ret z
	ld a,b
	or a
	ld a,' '			; past the string's end: blanks
	jr z,us_char
	ld a,(de)
	inc de
	dec b
us_char:
	call putc
	dec c
	jr us_chars

us_num:	call fac_sng
	call fp_sign
	ld hl,USEFLG
	res 7,(hl)
	jp p,us_pos
	set 7,(hl)			; UF_NEG
us_pos:	call fn_abs
	ld a,(USEDEC)			; the number times 10^places, rounded
us_scale:
	or a
	jr z,us_round
	push af
	ld bc,0x8420			; 10
	ld de,0
	call fp_mul
	pop af
	dec a
	jr us_scale
us_round:
	ld bc,0x8000			; .5
	ld de,0
	call fp_add
	call fn_int
	call num_format			; its digits, after the blank
	inc hl
	push hl
	ld b,0
us_len:	ld a,(hl)
	or a
	jr z,us_lend
	inc hl
	inc b
	cp 'E'
	jr nz,us_len
	pop hl				; more digits than a single holds: %
	ld a,'%'
	call putc
	jp puts
us_lend:				; USEDIGITS: the digits after zeros, at
	ld a,(USEDEC)			; least one before the places
	inc a
	cp b
	jr nc,us_lb
	ld a,b
us_lb:	ld c,a				; C = their count
	ld hl,USEDIGITS
	sub b
us_zero:
	jr z,us_copy
	ld (hl),'0'
	inc hl
	dec a
	jr us_zero
us_copy:
	ex de,hl
	pop hl
	push bc
	ld c,b
	ld b,0
	ldir
	pop bc
	ld a,(USEDEC)
	ld b,a
	ld a,c
	sub b
	ld d,a				; D = digits before the point
	ld hl,USEDIGITS
	push hl				; where they start
	ld hl,USEFLG
	call us_width			; E = the width they take
	ld a,(USEINT)
	sub e
	jr nc,us_fits
	ld a,d				; too wide: a lone 0 goes first
	dec a
	jr nz,us_over
	ld a,(USEDIGITS)
	cp '0'
	jr nz,us_over
	dec d
	pop af
	ld hl,USEDIGITS+1
	push hl
	ld hl,USEFLG
	call us_width
	ld a,(USEINT)
	sub e
	jr nc,us_fits
us_over:
	ld a,'%'
	call putc
	xor a
us_fits:				; A = the fill before the number
	ld b,a
	bit 1,(hl)
	ld a,'*'
	jr nz,us_fill
	ld a,' '
us_fill:
	inc b
	jr us_fill_next
us_fill_l:
	call putc
us_fill_next:
	djnz us_fill_l
	call us_lead			; Z: a sign in front
	call z,putc
	bit 2,(hl)
	ld a,'$'
	call nz,putc
	ld a,d				; the digits before the point: a comma
	ld c,a				; (with ,) after every group of three
us_mod3:				; from the right; B = the first group's
	sub 3				; size
	jr nc,us_mod3
	add a,3
	jr nz,us_first
	ld a,3
us_first:
	ld b,a
	ex (sp),hl			; HL = the digits
us_digits:
	ld a,c
	or a
	jr z,us_point
	ld a,(hl)
	call putc
	inc hl
	dec c
	djnz us_digits
	ld b,3
	ld a,c
	or a
	jr z,us_point
	ex (sp),hl
	bit 3,(hl)
	ex (sp),hl
	ld a,','
	call nz,putc
	jr us_digits
us_point:
	ex (sp),hl			; HL = USEFLG, the digits' end waits
	pop de
	bit 4,(hl)
	jr z,us_trail
	ld a,'.'
	call putc
	ld a,(USEDEC)
	ld b,a
	inc b
	jr us_places_next
us_places:
	ld a,(de)
	call putc
	inc de
us_places_next:
	djnz us_places
us_trail:
	ld a,(hl)
	and UF_TPLUS+UF_TMINUS
	ret z
	call us_sign
	bit 7,(hl)
	jr nz,us_trail_put
	bit 6,(hl)
	jr z,us_trail_put
	ld a,' '			; "-" shows nothing after a positive one
us_trail_put:
	jp putc

; us_width: E = the width of the number in front of the point: D digits,
; their commas, the sign in front and the $. HL = USEFLG. Uses A.
us_width:
	ld e,d
	bit 3,(hl)
	jr z,us_w_sign
	ld a,d
us_w_comma:
	sub 3
	jr c,us_w_sign
	jr z,us_w_sign
	inc e
	jr us_w_comma
us_w_sign:
	call us_lead
	jr nz,us_w_dollar
	inc e
us_w_dollar:
	bit 2,(hl)
	ret z
	inc e
	ret

; us_lead: Z (and A = the sign) when a sign goes in front of the number:
; always with a leading +, for a negative number unless a sign follows it.
us_lead:
	call us_sign
	bit 0,(hl)
	jr nz,us_lead_yes
	cp '-'
	ret nz
	ld a,(hl)
	and UF_TPLUS+UF_TMINUS
	ld a,'-'
	ret
us_lead_yes:
	cp a
	ret
; us_sign: A = '-' for a negative number, else '+'.
us_sign:
	ld a,'-'
	bit 7,(hl)
	ret nz
	ld a,'+'
	ret
	ENDM
