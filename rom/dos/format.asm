; Tallix DOS: INIT, formatting a disk. There is no index hole: each track
; is recorded in one write from wherever the head happens to be. First a
; little more than a turn of 00 bytes (clock pulses only) erases the whole
; track, so that no mark of an earlier format survives anywhere on it, even
; on a drive that turns a little fast; then come its 16 records one after
; the other (slot i holds sector 11 i mod 16, so that logical sectors lie
; three slots apart and software has two slots' time, some 78 ms, to handle
; one sector before the next comes), and the erased 00s stay in the some
; 70 ms the records leave of the turn. Every record has its data and sum
; 00; each track is read back sector by sector before the next. The whole
; disk takes some two and a half minutes.

FORMAT_ERASE	equ 2800	; the 00 bytes first: 2,747 make a turn

DOS_FORMAT	MACRO
; init: INIT (0x401A). Formats the disk in drive DK: 40 tracks of 16
; sectors, each read back. Turns interrupts off and the drive on, checks
; the disk's write protection, and turns the drive off at the end. In: DK.
; Out: A = 0. Errors go to ERROR: 4 for a write-protected disk, 6 when a
; sector does not read back, 17 for BREAK. Changes AF, BC, DE, HL, IX, BC'.
init:	di
	call drive_on
	in a,(P_WPROT)
	rla
	ld a,E_PROTECT
	jp c,dos_error
	call recal
	ld (iy+TRCK),0
init_track:
	call B_BREAK
	ld a,E_BREAK
	jp c,dos_error
	call seek
	call format_track
	ld (iy+SCTR),0
init_verify:
	call read
	jr z,init_next
	cp E_BREAK
	jp z,dos_error
	ld a,E_IO
	jp dos_error
init_next:
	inc (iy+SCTR)
	ld a,(iy+SCTR)
	cp SECTORS
	jr c,init_verify
	inc (iy+TRCK)
	ld a,(iy+TRCK)
	cp TRACKS
	jr c,init_track
	call pwroff
	xor a
	ret

; format_track: records track TRCK under the head as INIT does, with the
; sector buffer as each record in turn (only its ID changes). Changes AF,
; BC, DE, HL, IX, BC'.
format_track:
	call marks_init
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld b,130
ft_zero:				; the data and the sum
	ld (hl),0
	inc hl
	djnz ft_zero
	ld a,(iy+TRCK)
	ld (iy+SECBUF+11),a
	call fm_begin
	ld a,FORMAT_ERASE/130		; the erasing 00s, from the zeroed data
ft_erase:
	push af
	ld bc,130
	call ft_zeros
	pop af
	dec a
	jr nz,ft_erase
	ld bc,FORMAT_ERASE-FORMAT_ERASE/130*130
	call ft_zeros
	xor a				; slot 0: sector 0
ft_record:
	ld (iy+SECBUF+12),a
	add a,(iy+TRCK)
	ld (iy+SECBUF+13),a
	push iy
	pop ix
	ld bc,SECBUF
	add ix,bc
	ld bc,RECORD
	call fm_send
	ld a,(iy+SECBUF+12)		; the next slot's sector
	add a,11
	and SECTORS-1
	jr nz,ft_record			; back at sector 0 after 16
	jp fm_end

; ft_zeros: BC of the zeroed data bytes sent, into the write. Changes AF,
; BC, HL, IX, BC'.
ft_zeros:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	push hl
	pop ix
	jp fm_send
	ENDM
