; Tallix BASIC: text output on the 32 x 16 screen and the line editor.
; Characters arrive as ASCII; the screen holds the display chip's 6-bit
; codes (0x00-0x1F '@' to the left arrow, 0x20-0x3F space to '?'), with bit 6
; for inverse. Lower-case letters are the machine's inverse letters.

SCREEN_OUT	MACRO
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
	ld (INSTART),hl
	ld (INEND),hl
	call setcursor
	pop bc
	pop de
	pop hl
	ret

; putc: print the character in A at the cursor. Keeps all registers.
; Control codes: 8 left, 9 right, 10 down, 13 new line, 27 up, 28 home,
; 31 clear screen, 127 rub out the character left of the cursor.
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
	ret
putc_rub:
	ld de,SCREEN			; nothing left of the top corner
	or a
	sbc hl,de
	add hl,de
	ret z
	dec hl
	ld (hl),0x20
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
	ld (hl),0x20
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

; screen_to_ascii: the ASCII character for the display code in A.
screen_to_ascii:
	cp 0x80
	jr nc,sta_graphic
	cp 0x40
	jr c,sta_normal
	and 0x3F			; inverse: letters become lower case
	cp 0x20
	ret nc
	or 0x60
	ret
sta_normal:
	cp 0x20
	ret nc
	or 0x40
	ret
sta_graphic:
	ret				; block graphics stay as they are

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
