; Tallix BASIC: the printer. A character goes to the printer's data port
; 0x0E once the printer is ready: bit 0 of port 0x00 is its busy line, 1
; while it cannot take a character. A carriage return (13) ends a line.
;
; OUTDEV (0x789C) chooses where PRINT goes: 0 the screen, 1 the printer.
; LPRINT and LLIST set it for the time they print; a program may POKE it.
; While it is 1, every character putc is given goes to the printer and
; CURCOL follows the printer's column (LPRCOL), so that PRINT's commas,
; TAB( and new lines count on the paper.

PRINTER_DATA	equ 0x0E
PRINTER_STATUS	equ 0x00

; lprc: the character A to the printer, after waiting while it is busy;
; BREAK gives up the wait (and the character) and stops the program at its
; next statement. Keeps all registers.
lprc:	push af
lprc_busy:
	in a,(PRINTER_STATUS)
	rra
	jr nc,lprc_ready
	call testbreak
	jr z,lprc_busy
	ld (BRKFLAG),a
	pop af
	ret
lprc_ready:
	pop af
	out (PRINTER_DATA),a
	push af
	cp 13
	jr z,lprc_cr
	cp ' '
	jr c,lprc_end			; other control codes move nothing
	ld a,(LPRCOL)
	inc a
	jr lprc_col
lprc_cr:
	xor a
lprc_col:
	ld (LPRCOL),a
lprc_end:
	pop af
	ret

; lpr_putc: putc's way to the printer when OUTDEV is 1, with the caller's
; AF on the stack: the character goes out and CURCOL takes the printer's
; column. Keeps all registers.
lpr_putc:
	pop af
	call lprc
	push af
	ld a,(LPRCOL)
	ld (CURCOL),a
	pop af
	ret

; LPRINT: PRINT's forms, on the printer.
st_lprint:
	call lpr_on
	call st_print
	jr lpr_off

; LLIST: LIST's forms, on the printer.
st_llist:
	call lpr_on
	call st_list
; lpr_off: PRINT back to the screen, CURCOL the screen's column again.
; Keeps HL.
lpr_off:
	push hl
	xor a
	ld (OUTDEV),a
	ld hl,(CURSOR)
	call setcursor
	pop hl
	ret

; lpr_on: PRINT to the printer. Keeps all registers and the flags, so the
; statement it comes before sees what chrget found.
lpr_on:	push af
	ld a,1
	ld (OUTDEV),a
	ld a,(LPRCOL)
	ld (CURCOL),a
	pop af
	ret

; COPY: the text screen to the printer, row by row: each cell as the
; character it shows (a graphics block as 0x80 + its quarters, an inverse
; character as 0xC0 + its code), a row's trailing blanks left out, each row
; ended by a carriage return.
st_copy:
	push hl
	ld hl,SCREEN
copy_row:
	push hl
	ld de,32
	add hl,de
	ld b,e
copy_trim:				; B = the row's length without
	dec hl				; its trailing blanks
	ld a,(hl)
	call screen_to_ascii
	cp ' '
	jr nz,copy_text
	djnz copy_trim
copy_text:
	pop hl
	push hl
	inc b
	dec b
	jr z,copy_eol
copy_char:
	ld a,(hl)
	call screen_to_ascii
	call lprc
	inc hl
	djnz copy_char
copy_eol:
	ld a,13
	call lprc
	pop hl
	ld de,32
	add hl,de
	ld a,h
	cp SCREENEND/256
	jr c,copy_row
	pop hl
	ret
