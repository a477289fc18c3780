; Tallix BASIC: the speaker: SOUND, tones and the key click.
;
; The speaker hangs between latch bits 0 and 5, driven against each other: a
; tone writes 01 and 10 into them in turn, each half of a cycle lasting a
; count of processor loops, and at the end gives the latch its copy back.
; Tones run with interrupts off, so that the frame interrupt does not put
; its own time into the cycles; BREAK is read from the keyboard every cycle.

; The key click is the short sound the editor makes for every key it takes
; (click, with the keyboard); programs call it at 0x3450 as the machine's
; beep. It keeps HL.
beep	equ click

; tone: BC cycles of a square wave, each half HL loops of 26 processor cycles
; long (larger is lower: low C is 526, middle C 259, high C 127); a cycle
; lasts 52 * HL + 217 processor cycles. BREAK ends it early (and then marks
; the BREAK for the program, as the frame interrupt would). Interrupts are as
; they were before. Uses all registers.
tone:	ld d,0x21
; tone_go: the same with D = the speaker bits that swing: 0x21 a tone, 0
; silence of the same length.
tone_go:
	ld a,b
	or c
	ret z
	ld a,i				; P/V: interrupts were on
	push af
	di
	ld a,(LATCHCOPY)
	and 0xDE
	inc d
	dec d
	jr z,tone_quiet
	or 0x01
tone_quiet:
	ld e,a				; the first half's latch
tone_l:	ld a,e
	ld (LATCH),a
	call tone_wait
	ld a,e
	xor d
	ld (LATCH),a
	call tone_wait
	call testbreak
	jr nz,tone_brk
	dec bc
	ld a,b
	or c
	jr nz,tone_l
tone_end:
	ld a,(LATCHCOPY)
	ld (LATCH),a
	pop af
	ret po
	ei
	ret
tone_brk:
	ld (BRKFLAG),a			; BREAK, held: the interrupt must not take
	ld a,K_BREAK			; it again as a new key
	ld (LASTK),a
	ld a,2
	ld (KCOUNT),a
	jr tone_end

; tone_wait: HL loops of 26 cycles (HL = 0: 65,536). Keeps all registers but
; AF; a call takes 26 * HL + 43 cycles.
tone_wait:
	push hl
tone_wait_l:
	dec hl
	ld a,h
	or l
	jr nz,tone_wait_l
	pop hl
	ret

; tone_cycle: one cycle of a tone, for programs that count the cycles
; themselves with interrupts off: D = the latch copy (from 0x783B), HL = the
; half-period count as for tone. The latch is left with the second half's
; bits. Keeps BC, DE, HL.
tone_cycle:
	ld a,d
	and 0xDE
	or 0x01
	ld (LATCH),a
	call tone_wait
	ld a,d
	and 0xDE
	or 0x20
	ld (LATCH),a
	jr tone_wait

; SOUND pitch,duration[;pitch,duration...]: the notes one after the other.
; Pitch 1-31 on an equal-tempered scale from the A below low C (4 is low C,
; 16 middle C, 28 high C), 0 a rest; duration 1-9 in eighths of a second,
; 0 no time at all. BREAK stops the note and the program.
st_sound:
	call eval_byte
	cp 32
	jp nc,fcerr
	push af
	rst 0x08
	db ','
	call eval_byte
	cp 10
	jp nc,fcerr
	ld c,a
	pop af
	push hl
	call sound_note
	pop hl
	ei
	ld a,(BRKFLAG)
	or a
	jp nz,st_data			; the rest of the statement is not played
	call chrgot
	cp ';'
	ret nz
	call chrget
	jr st_sound

; sound_note: pitch A for C eighths of a second. Uses all registers.
sound_note:
	ld b,c
	inc b
	dec b
	ret z
	ld d,a
	add a,a
	add a,a
	ld l,a
	ld h,0
	push de
	ld de,sound_table
	add hl,de
	ld e,(hl)			; the half period
	inc hl
	ld d,(hl)
	inc hl
	ld a,(hl)			; cycles in an eighth of a second
	inc hl
	ld h,(hl)
	ld l,a
	push de
	ex de,hl
	ld hl,0
sound_len:
	add hl,de
	djnz sound_len
	ld b,h
	ld c,l
	pop hl
	pop de
	ld a,d				; pitch 0: a rest
	or a
	ld d,0x21
	jr nz,sound_play
	ld d,a
sound_play:
	jp tone_go

; Each pitch's half period for tone and its number of cycles in an eighth of
; a second (443,625 processor cycles / (52 * half + 217)). The half periods
; make an equal-tempered scale through the three Cs: twelve equal steps from
; low C 526 to middle C 259 and twelve from there to high C 127, the outer
; notes continuing the nearer octave's steps. A rest counts middle C's time.
sound_table:
	dw 259,32			;  0 rest
	dw 628,13			;  1 A
	dw 592,14			;  2 A#
	dw 558,15			;  3 B
	dw 526,16			;  4 C low
	dw 496,17			;  5 C#
	dw 467,18			;  6 D
	dw 441,19			;  7 D#
	dw 415,20			;  8 E
	dw 392,22			;  9 F
	dw 369,23			; 10 F#
	dw 348,24			; 11 G
	dw 328,26			; 12 G#
	dw 309,27			; 13 A
	dw 291,29			; 14 A#
	dw 275,31			; 15 B
	dw 259,32			; 16 C middle
	dw 244,34			; 17 C#
	dw 230,36			; 18 D
	dw 217,39			; 19 D#
	dw 204,41			; 20 E
	dw 192,43			; 21 F
	dw 181,46			; 22 F#
	dw 171,49			; 23 G
	dw 161,52			; 24 G#
	dw 152,55			; 25 A
	dw 143,58			; 26 A#
	dw 135,61			; 27 B
	dw 127,65			; 28 C high
	dw 120,69			; 29 C#
	dw 113,73			; 30 D
	dw 106,77			; 31 D#
