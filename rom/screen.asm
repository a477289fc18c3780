; Tallix BASIC: text output on the 32 x 16 screen.
; The screen holds the display chip's codes: bit 7 clear, a character with
; its 6-bit code in bits 0-5 (0x00-0x1F '@' to the left arrow, 0x20-0x3F
; space to '?') and bit 6 choosing the look, set for the machine's normal
; dark-on-green text and clear for the inverse; bit 7 set, a 2 x 2 graphics
; block. Characters printed: 0x20-0x5F the character in the normal look,
; 0x60-0xBF stored as they are (0x80-0xBF are the graphics blocks; those of
; 0x80-0x8F take the current COLOR), 0xC0-0xFF the character of code 0-0x3F
; in the inverse look. POLARITY = 1 swaps the
; two looks, as programs that want an inverse screen ask.

SCREEN_OUT	MACRO
; cls: clear the screen and home the cursor; every row a line of its own.
; Keeps all registers but AF.
cls:	push hl
	push de
	push bc
	ld hl,SCREEN
	ld de,SCREEN+1
	ld bc,SCREENEND-SCREEN-1
	call blank
	ld (hl),a
	ldir
	ld hl,ROWLINK
	ld b,16
cls_links:
	ld (hl),0
	inc hl
	djnz cls_links
	ld hl,SCREEN
	ld (INSTART),hl
	call setcursor
	pop bc
	pop de
	pop hl
	ret

; putc: print the character in A at the cursor. Keeps all registers.
; Control codes: 8 left, 9 right, 10 down, 13 new line, 21 insert a blank
; (the rest of the line moves right), 27 up, 28 home, 31 clear screen, 127
; rub out the character left of the cursor (the rest of the line moves
; left); other codes below 0x20 do nothing. A character printed in a row's
; last column carries the line on into the next row, which then belongs to
; it (a line has at most two rows).
putc:	push af
	ld a,(OUTDEV)			; 1: the printer takes it (printer.asm),
	dec a				; 2: the line buffer (expand_line)
	jp z,lpr_putc
	dec a
	jp z,mem_putc
	pop af
; putc_scr: the same on the screen, whatever OUTDEV says.
putc_scr:
	push af
	push hl
	push de
	push bc
	call putc_do
	pop bc
	pop de
	pop hl
	pop af
	ret

putc_do:
	ld hl,(CURSOR)
	cp 0x20
	jr c,putc_ctl
	cp K_RUBOUT
	jp z,putc_rub
	call ascii_to_screen
	ld (hl),a
	inc hl
	ld a,l
	and 0x1F
	jr nz,putc_move
	call putc_move			; on into the next row: it continues this
	ld de,-32			; row's line, unless this row already
	add hl,de			; continues another
	call rowlink
	ld a,(hl)
	inc hl
	xor 1
	ld (hl),a
	ret
putc_ctl:
	cp 13
	jr z,putc_cr
	cp K_LEFT
	jr z,putc_left
	cp K_RIGHT
	jr z,putc_right
	cp K_DOWN
	jr z,putc_down
	cp K_UP
	jr z,putc_up
	cp K_HOME
	jr z,putc_home
	cp K_CLS
	jp z,cls
	cp K_INSERT
	jp z,putc_ins
	ret
putc_left:
	ld de,SCREEN
	or a
	sbc hl,de
	add hl,de
	ret z
	dec hl
	jr setcursor
putc_right:
	inc hl
	jr putc_move
putc_up:
	ld de,-32
	add hl,de
	ld de,SCREEN
	or a
	sbc hl,de
	add hl,de
	ret c				; already on the top row
	jr setcursor
putc_home:
	ld hl,SCREEN
	jr setcursor
putc_down:
	ld de,32
	add hl,de
	jr putc_move
putc_cr:
	ld a,l				; to the start of the next row, which
	and 0xE0			; starts a line of its own
	ld l,a
	ld de,32
	add hl,de
	call putc_move
	push hl
	call rowlink
	ld (hl),0
	pop hl
	ret
putc_move:
	ld de,SCREENEND			; past the bottom: scroll one row
	or a
	sbc hl,de
	add hl,de
	jr c,setcursor
	call scroll
	ld de,-32
	add hl,de
	; fall through
setcursor:
	ld (CURSOR),hl
	ld a,l
	and 0x1F
	ld (CURCOL),a
	ret

; scroll: move the screen up one row and blank the bottom row. The start of
; the line being typed and the rows' links move up with the text; a row
; whose line began on the row that went stands alone.
scroll:	push hl
	push de
	push bc
	ld hl,SCREEN+32
	ld de,SCREEN
	ld bc,SCREENEND-SCREEN-32
	ldir
	ld h,d
	ld l,e
	inc de
	call blank
	ld (hl),a
	ld bc,31
	ldir
	ld hl,ROWLINK+1
	ld de,ROWLINK
	ld bc,15
	ldir
	xor a
	ld (de),a
	ld (ROWLINK),a
	ld hl,INSTART
	call scroll_ptr
	pop bc
	pop de
	pop hl
	ret
scroll_ptr:				; (HL) -= 32, but not above the screen
	ld e,(hl)
	inc hl
	ld d,(hl)
	push hl
	ld hl,-32
	add hl,de
	ld de,SCREEN
	or a
	sbc hl,de
	add hl,de
	jr nc,scroll_ptr_ok
	ex de,hl
scroll_ptr_ok:
	ex de,hl
	pop hl
	ld (hl),d
	dec hl
	ld (hl),e
	ret

	ENDM

SCREEN_CODES	MACRO
; ascii_to_screen: the screen byte of the character A (0x20 or above, see
; the top of this file). The blocks 0x80-0x8F take the current COLOR in
; bits 4-6 (programs PEEK the screen for 0x9F after printing CHR$(143));
; 0x90-0xBF carry their own colour. Keeps all other registers.
ascii_to_screen:
	cp 0x60
	jr c,ats_char
	cp 0xC0
	jr nc,ats_char
	cp 0x80
	ret c				; 0x60-0x7F as they are
	cp 0x90
	ret nc				; 0x90-0xBF as they are
	push bc
	ld b,a
	ld a,(FGCOLOR)
	or b
	pop bc
	ret
ats_char:
	push bc
	ld c,a
	and 0x3F
	ld b,a				; the 6-bit code
	ld a,(POLARITY)
	rrca				; bit 7: 1 when swapped
	xor c				; bit 7: 1 for the inverse look
	rla
	ld a,b
	jr c,ats_end
	or 0x40
ats_end:
	pop bc
	ret

; blank: A = the screen byte of a blank in the normal look (0x60, or 0x20
; when the looks are swapped).
blank:	ld a,' '
	jr ascii_to_screen

; screen_to_ascii: the character a screen byte A stands for when the editor
; reads a line back: a graphics block 0x80 + its pattern (the colour is
; dropped), a character in the normal look its ASCII code, one in the
; inverse look 0xC0 + its 6-bit code. Uses C.
screen_to_ascii:
	or a
	jp m,sta_graphic
	ld c,a
	ld a,(POLARITY)
	rrca
	rrca				; bit 6: 1 when swapped
	xor c				; bit 6: 1 for the normal look
	and 0x40
	ld a,c
	jr z,sta_inverse
	and 0x3F
	cp 0x20
	ret nc				; space ... '?'
	or 0x40				; '@' ... '_'
	ret
sta_inverse:
	or 0xC0
	ret
sta_graphic:
	and 0x8F
	ret

; puts: print the zero-terminated string at HL; HL ends past the zero.
puts:	ld a,(hl)
	inc hl
	or a
	ret z
	call putc
	jr puts

; newline: start a new line unless the cursor is at the start of one.
newline:
	ld a,(CURCOL)
	or a
	ret z
	ld a,13
	jp putc
	ENDM

SCREEN_LINES	MACRO
; rowlink: HL = the link byte (ROWLINK) of the row of screen address HL.
; Uses A.
rowlink:
	ld a,l
	rlca
	rlca
	rlca
	and 7
	bit 0,h
	jr z,rowlink_lo
	or 8
rowlink_lo:
	add a,ROWLINK & 0xFF
	ld l,a
	ld h,ROWLINK >> 8
	ret

; lline: the line (one row, or two linked rows) of screen address HL: DE =
; its first cell, HL = the cell after its last. Uses A, C.
lline:	ld a,l
	and 0xE0
	ld l,a
	push hl
	call rowlink
	ld a,(hl)
	inc hl
	ld c,(hl)			; the next row's link
	pop hl
	ld de,32
	or a
	jr z,lline_first
	add hl,de			; this row ends the line of the row above
	push hl
	ld de,-64
	add hl,de
	ex de,hl
	pop hl
	ret
lline_first:
	push hl				; this row starts its line, and the next
	add hl,de			; may carry it on
	bit 0,c
	jr z,lline_one
	add hl,de
lline_one:
	pop de
	ret

; putc_rub: rub out the character left of the cursor HL; the rest of the
; line moves left and its last cell becomes blank. Nothing at the line's
; first cell.
putc_rub:
	push hl
	call lline
	ex (sp),hl			; (SP) = the line's end, HL = the cursor
	or a
	sbc hl,de
	add hl,de
	pop de				; DE = the end
	ret z
	push hl
	ex de,hl
	or a
	sbc hl,de
	ld b,h
	ld c,l				; from the cursor to the end
	ex de,hl
	ld d,h
	ld e,l
	dec de
	ldir
	call blank
	ld (de),a
	pop hl
	dec hl
	jp setcursor

	ENDM

SCREEN_INSERT	MACRO
; putc_ins: a blank at the cursor HL; the rest of the line moves right. A
; line whose last cell is taken grows onto the row below when that row is
; blank (on the bottom row the screen scrolls first); otherwise nothing
; happens, so that nothing is pushed off.
putc_ins:
	push hl
	call lline
	dec hl
	call blank
	cp (hl)
	inc hl
	jr z,putc_ins_go		; the last cell is free
	push hl
	or a
	sbc hl,de
	ld a,l
	pop hl
	cp 32
	jr nz,putc_ins_no		; two rows already
	ld de,SCREENEND
	or a
	sbc hl,de
	add hl,de
	jr c,putc_ins_below
	call scroll
	ld de,-32
	add hl,de
	ex (sp),hl
	add hl,de
	ex (sp),hl
putc_ins_below:
	push hl				; the row below must be blank
	ld b,32
	call blank
putc_ins_chk:
	cp (hl)
	jr nz,putc_ins_no2
	inc hl
	djnz putc_ins_chk
	pop hl
	push hl
	call rowlink
	ld (hl),1			; now it carries the line on
	pop hl
	ld de,32
	add hl,de
putc_ins_go:
	pop de				; DE = the cursor
	push de
	dec hl				; the last cell
	push hl
	or a
	sbc hl,de
	ld b,h
	ld c,l				; cells that move
	pop hl
	ld d,h
	ld e,l
	dec hl
	ld a,b
	or c
	jr z,putc_ins_end
	lddr
putc_ins_end:
	pop hl
	call blank
	ld (hl),a
	jp setcursor
putc_ins_no2:
	pop hl
putc_ins_no:
	pop hl
	ret
	ENDM
