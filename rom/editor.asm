; Tallix BASIC: the screen editor. A line is typed anywhere on the screen and
; taken from the screen when RETURN is pressed, so listed lines can be edited
; in place.

EDITOR	MACRO
; cursor_on / cursor_off: the blinking cursor inverts the cell it is on.
cursor_off:
	ld a,(CURVIS)
	or a
	ret z
cursor_flip:
	push hl
	ld hl,(CURSOR)
	ld a,(hl)
	xor 0x40
	ld (hl),a
	pop hl
	ld a,(CURVIS)
	xor 1
	ld (CURVIS),a
	ret

; getkey: wait for a key while the cursor blinks (16 frames on, 16 off).
getkey:	ei
getkey_l:
	call inkey
	jr nz,getkey_got
	ld a,(FRAMES)
	and 0x10
	rlca
	rlca
	rlca
	rlca				; 1 in the visible half of the period
	ld hl,CURVIS
	cp (hl)
	call nz,cursor_flip
	halt
	jr getkey_l
getkey_got:
	push af
	call cursor_off
	call click
	call rnd_stir
	pop af
	ret

; at_full: Z when the cursor is just past the 64th cell of the line being
; typed, on the row after the two it fills. HL = the cursor. Uses A, DE.
at_full:
	ld hl,(INSTART)
	ld a,l
	and 0xE0
	ld l,a
	ld de,64
	add hl,de
	ld de,(CURSOR)
	or a
	sbc hl,de
	ex de,hl
	ret nz
	push hl
	ld de,-32
	add hl,de
	call rowlink
	ld a,(hl)
	pop hl
	dec a
	ret

; beep_full: the beep of a line that takes no more characters.
beep_full:
	ld hl,127
	ld bc,25
	jp tone

; rnd_stir: mix the frame count and the refresh register into the random
; seed. A person's keys come at moments no two runs share, so RND differs
; from run to run; keys typed by the headless runner come at the same
; frames every time, so its runs repeat. Keeps BC, DE, HL.
rnd_stir:
	push hl
	ld hl,FRND+3
	ld a,r
	add a,(hl)
	ld (hl),a
	dec hl
	ld a,(FRAMES)
	xor (hl)
	ld (hl),a
	dec hl
	ld a,(FRAMES+1)
	add a,(hl)
	ld (hl),a
	pop hl
	ret

; inline: read a line typed on the screen into INBUF, zero-terminated.
; Returns HL = INBUF; carry set when the line was abandoned with BREAK.
; The text is taken from the screen when RETURN is pressed: the whole line
; (one row, or two linked rows) the cursor is on, from where typing began
; when that is in it, so listed lines can be edited in place. A line takes
; at most 64 characters: the 65th is refused with a beep. Machine code
; calls it at 0x053A. Uses all registers.
inline:	call kfresh
	ld hl,(CURSOR)
	ld (INSTART),hl
inline_l:
	call getkey
	cp K_RETURN
	jr z,inline_ret
	cp K_BREAK
	jr z,inline_brk
	cp K_RUBOUT
	jr z,inline_put
	cp 0x20
	jr c,inline_put			; the cursor keys, insert
	push af				; a character: is the line full?
	call at_full
	jr nz,inline_room
	pop af
	call beep_full
	jr inline_l
inline_room:
	pop af
inline_put:
	call putc
	jr inline_l
inline_brk:
	ld a,13
	call putc
	xor a
	ld (INBUF),a
	ld hl,INBUF
	scf
	ret
inline_ret:
	call at_full			; the line under the cursor, or the one
	jr nz,inline_at			; it has just filled
	dec hl
inline_at:
	call lline
	push hl				; its end
	ld bc,(INSTART)			; from INSTART when it lies inside
	or a
	sbc hl,bc
	jr c,inline_whole
	jr z,inline_whole
	ld h,b
	ld l,c
	or a
	sbc hl,de
	jr c,inline_whole
	ld d,b
	ld e,c
inline_whole:
	ex de,hl			; HL = the text's start
	pop de				; DE = its end
inline_take:
	; copy HL .. DE-1 into INBUF, at most 64 characters
	push de
	ex de,hl
	or a
	sbc hl,de
	ld a,h
	or a
	jr nz,inline_long
	ld a,l
	cp INBUFLEN+1
	jr c,inline_len
inline_long:
	ld a,INBUFLEN
inline_len:
	ld b,a
	ex de,hl
	ld de,INBUF
	or a
	jr z,inline_end
inline_copy:
	ld a,(hl)
	call screen_to_ascii
	ld (de),a
	inc hl
	inc de
	djnz inline_copy
inline_end:
	xor a
	ld (de),a
inline_trim:				; drop trailing blanks
	ld hl,INBUF
	ex de,hl
	or a
	sbc hl,de
	add hl,de
	ex de,hl
	jr z,inline_done
	dec de
	ld a,(de)
	cp ' '
	jr nz,inline_done
	xor a
	ld (de),a
	jr inline_trim
inline_done:
	pop hl				; end of the text on the screen
	dec hl
	ld a,l
	and 0xE0
	ld l,a				; start of its row
	call setcursor
	ld a,13
	call putc			; to the next row, scrolling if needed
	ld hl,INBUF
	or a
	ret
	ENDM
