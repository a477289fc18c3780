; Tallix DOS: the drives, the stepper and time. The latch cannot be read
; back, so every write to it goes through latch_out, which keeps its copy
; in LTHCPY. The head's place is kept as a track (DTRCK) and the phase left
; on (PHASE, as its latch bit); there is one of each for both drives, so
; the drive they describe is noted (HEADDRV) and a seek on the other drive
; recalibrates it first.
;
; The stepper: of the four phases, energising the next one (0 1 2 3 0 ...)
; pulls the head half a track in, the one before half a track out; a track
; is two half-steps, and the DOS leaves the head on even positions (phase 0
; or 2). Track 0 is found by driving the head out against its stop.

DOS_DRIVE	MACRO
; pwron: PWRON (0x4008). Turns drive DK on: the latch holds its select bit,
; the phase and WRITE REQUEST high (not writing). In: DK, PHASE. Out:
; LTHCPY. Changes A.
pwron:
	ld a,(iy+DK)
	or (iy+PHASE)
	or L_NOWRITE
; latch_out: A to the latch and its copy. Changes nothing else.
latch_out:
	ld (iy+LTHCPY),a
	out (P_LATCH),a
	ret

; pwroff: PWROFF (0x400B). Both drives off, WRITE REQUEST high. Out:
; LTHCPY. Changes A.
pwroff:
	ld a,L_NOWRITE
	jr latch_out

; drive_on: PWRON, and then time for the motor to come up to speed unless
; drive DK was on already. Changes AF, BC.
drive_on:
	ld a,(iy+LTHCPY)
	and (iy+DK)
	jr nz,pwron
	call pwron
	ld bc,SPINUP_MS
; dly: DLY (0x4038). Waits BC milliseconds (none for 0), 3,549 cycles
; each. In: BC. Out: BC = 0. Changes A.
dly:	ld a,b
	or c
	ret z
dly_ms:	push bc				; 11
	ld b,206			; 7
dly_in:	nop				; 4
	djnz dly_in			; 13, 8 at the end
	pop bc				; 10
	dec bc				; 6
	ld a,b				; 4
	or c				; 4
	jp nz,dly_ms			; 10: 3,549 a turn
	ret

; stpin: STPIN (0x403B). Steps drive DK's head B tracks in, towards track
; 39, STEP_MS a half-step, then lets it settle. In: B. Out: DTRCK, PHASE,
; LTHCPY; B = 0. Changes AF.
stpin:	inc b
	dec b
	ret z
stpin_l:
	call half_in
	call half_in
	inc (iy+DTRCK)
	djnz stpin_l
	jr settle

; stpout: STPOUT (0x403E). The same outwards, towards track 0, where it
; stops: the phases are not stepped past it, so the one left on is still
; the head's.
stpout:	inc b
	dec b
	ret z
stpout_l:
	ld a,(iy+DTRCK)
	or a
	jr z,stpout_end
	call half_out
	call half_out
	dec (iy+DTRCK)
	djnz stpout_l
stpout_end:
	ld b,0
; settle: time for the head to settle after its last step. Changes A.
settle:	push bc
	ld bc,SETTLE_MS
	call dly
	pop bc
	ret

; half_in, half_out: half a track in or out: the next phase on in place of
; the one that was (1 2 4 8 1 ... in, the other way out). Changes A.
half_in:
	ld a,(iy+PHASE)
	rlca
	cp 0x10
	jr c,phase_on
	ld a,1
	jr phase_on
half_out:
	ld a,(iy+PHASE)
	rrca
	cp 0x10
	jr c,phase_on
	ld a,8
; phase_on: phase A (its latch bit) on, alone, with drive DK selected, for
; a step's time. Out: PHASE, LTHCPY. Changes A.
phase_on:
	ld (iy+PHASE),a
	or (iy+DK)
	or L_NOWRITE
	call latch_out
	push bc
	ld bc,STEP_MS
	call dly
	pop bc
	ret

; recal: drive DK's head back to track 0: 24 times phases 3, 2, 1 and 0 in
; turn, 96 half-steps out, more than the head's 80 positions, the last
; ones against the stop; phase 0 is left on. Out: DTRCK 0, PHASE 1,
; HEADDRV = DK, LTHCPY. Changes AF, B.
recal:	ld b,24
recal_l:
	ld a,8
	call phase_on
	ld a,4
	call phase_on
	ld a,2
	call phase_on
	ld a,1
	call phase_on
	djnz recal_l
	ld (iy+DTRCK),0
	ld a,(iy+DK)
	ld (iy+HEADDRV),a
	jr settle

; seek: drive DK's head to track TRCK (0-39), recalibrating it first when
; the head's track is not known for this drive. Changes AF, B.
seek:	ld a,(iy+HEADDRV)
	cp (iy+DK)
	call nz,recal
	ld a,(iy+TRCK)
	sub (iy+DTRCK)
	ret z
	ld b,a
	jp nc,stpin
	neg
	ld b,a
	jp stpout
	ENDM
