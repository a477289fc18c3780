; Tallix BASIC: the speaker. The speaker hangs between latch bits 0 and 5,
; which are always driven against each other; a tone swaps them every half
; period, counted in processor loops with interrupts as the caller left them.

TONE	MACRO
; beep: the sound of the bell. Keeps HL.
beep:	push hl
	ld hl,120
	ld bc,200
	call tone
	pop hl
	ret

; tone: BC cycles of a square wave on the speaker, each half HL loops long
; (larger is lower: low C is 526, middle C 259, high C 127). Keeps AF, DE
; and HL; BC ends at 0.
tone:	push af
	push de
	ld a,(LATCHCOPY)
	and 0xDE
	or 0x01
tone_l:	ld (LATCH),a
	ld d,h
	ld e,l
tone_d:	dec de
	push af
	ld a,d
	or e
	jr z,tone_half
	pop af
	jr tone_d
tone_half:
	pop af
	xor 0x21
	bit 0,a
	jr z,tone_l			; the second half of this cycle
	dec bc
	ld d,a
	ld a,b
	or c
	ld a,d
	jr nz,tone_l
	ld a,(LATCHCOPY)
	ld (LATCH),a
	pop de
	pop af
	ret

; tone_cycle: one cycle of a tone for callers that loop themselves, D = the
; latch copy, HL = the half-period count. (Filled in with the sound
; statements; returns at once for now.)
tone_cycle:
	ret
	ENDM
