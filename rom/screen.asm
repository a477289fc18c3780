; Tallix BASIC: text output on the 32 x 16 screen. Characters arrive as ASCII;
; the screen holds the display chip's 6-bit codes, with bit 6 for inverse.
; Lower-case letters are the machine's inverse letters.

; cls: clear the screen and home the cursor. Keeps all registers but AF.
cls:	push hl
	push de
	push bc
	ld hl,SCREEN
	ld de,SCREEN+1
	ld bc,SCREENEND-SCREEN-1
	ld (hl),0x20
	ldir
	ld hl,SCREEN
	ld (CURSOR),hl
	xor a
	ld (CURCOL),a
	pop bc
	pop de
	pop hl
	ret

; putc: print the character in A at the cursor. Keeps all registers.
putc:	push af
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
	cp 13
	jr z,putc_cr
	cp 0x20
	ret c				; other control codes come later
	call ascii_to_screen
	ld (hl),a
	inc hl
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
	jr c,putc_set
	call scroll
	ld hl,SCREENEND-32
putc_set:
	ld (CURSOR),hl
	ld a,l
	and 0x1F
	ld (CURCOL),a
	ret

; scroll: move the screen up one row and blank the bottom row.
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
	ld (hl),0x20
	ld bc,31
	ldir
	pop bc
	pop de
	pop hl
	ret

; ascii_to_screen: the display code of the ASCII character in A.
ascii_to_screen:
	cp 0x60
	jr nc,ats_lower
	cp 0x40
	ret c				; space ... '?' show as themselves
	and 0x1F			; '@' ... '_'
	ret
ats_lower:
	and 0x1F			; lower case: the inverse letter
	or 0x40
	ret

; puts: print the zero-terminated string at HL; HL ends past the zero.
puts:	ld a,(hl)
	inc hl
	or a
	ret z
	call putc
	jr puts
