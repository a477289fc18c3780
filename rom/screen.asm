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
; cls: clear the screen and home the cursor. Keeps all registers but AF.
cls:	push hl
	push de
	push bc
	ld hl,SCREEN
	ld de,SCREEN+1
	ld bc,SCREENEND-SCREEN-1
	call blank
	ld (hl),a
	ldir
	ld hl,SCREEN
	ld (INSTART),hl
	ld (INEND),hl
	call setcursor
	pop bc
	pop de
	pop hl
	ret

; putc: print the character in A at the cursor. Keeps all registers.
; Control codes: 8 left, 9 right, 10 down, 13 new line, 21 insert a blank
; (the rest of the row moves right), 27 up, 28 home, 31 clear screen, 127
; rub out the character left of the cursor; other codes below 0x20 do
; nothing.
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
	jr z,putc_rub
	call ascii_to_screen
	ld (hl),a
	inc hl
	jr putc_move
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
	ret nz
	ld a,l				; insert: the row's last cell
	or 0x1F
	sub l
	jr z,putc_ins_end		; the cursor is on it
	ld c,a
	ld b,0
	ld d,h
	ld e,l
	add hl,bc
	ex de,hl			; DE = last cell, HL = cursor
	push hl
	ld h,d
	ld l,e
	dec hl
	lddr
	pop hl
putc_ins_end:
	call blank
	ld (hl),a
	ret
putc_rub:
	ld de,SCREEN			; nothing left of the top corner
	or a
	sbc hl,de
	add hl,de
	ret z
	dec hl
	call blank
	ld (hl),a
	jr setcursor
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
	ld a,l				; to the start of the next row
	and 0xE0
	ld l,a
	ld de,32
	add hl,de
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
; the line being typed moves up with the text.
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
	ld hl,INSTART
	call scroll_ptr
	ld hl,INEND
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
