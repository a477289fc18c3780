; Tallix BASIC: VERIFY, which reads a tape as CLOAD does but compares it
; with memory instead of loading it.

; VERIFY ["NAME"]: waits for the tape (the one named, or the first) and
; compares its bytes with memory at the addresses the tape gives; a BASIC
; tape must also start and end where the program in memory does. Shows
; VERIFY OK or VERIFY ERROR; a tape that does not read well is ?LOAD ERROR,
; as for CLOAD.
st_verify:
	call tapename
	push hl
	xor a
	ld (VERIFYBAD),a
	ld a,2				; RUNAFTER 2: the loader compares
	ld (RUNAFTER),a
	call tape_load
	xor a
	ld (RUNAFTER),a
	ld a,(TAPETYPE)
	cp 0xF0
	jr nz,verify_show
	ld hl,(TAPESTART)
	ld de,(TXTTAB)
	call cphlde
	jr nz,verify_differs
	ld hl,(TAPEEND)
	ld de,(VARTAB)
	call cphlde
	jr z,verify_show
verify_differs:
	ld (VERIFYBAD),a
verify_show:
	ld hl,s_verify_ok
	ld a,(VERIFYBAD)
	or a
	jr z,verify_put
	ld hl,s_verify_bad
verify_put:
	call puts
	pop hl
	ret

; tape_keep: a byte A read from tape for the address HL: stored, or, while
; VERIFY reads (RUNAFTER = 2), compared with what is there. Uses A, E.
tape_keep:
	ld e,a
	ld a,(RUNAFTER)
	cp 2
	jr z,tape_keep_cmp
	ld (hl),e
	ret
tape_keep_cmp:
	ld a,e
	cp (hl)
	ret z
	ld a,1
	ld (VERIFYBAD),a
	ret

s_verify_ok:
	db "VERIFY OK",13,0
s_verify_bad:
	db "VERIFY ERROR",13,0
